# One place for the language level, warnings and Qt's strict defines; every target links it.
add_library(kv_settings INTERFACE)
target_compile_features(kv_settings INTERFACE cxx_std_20)
# Each compiler's own spelling of "all warnings, as errors".
target_compile_options(kv_settings INTERFACE
  $<$<CXX_COMPILER_ID:MSVC>:/W4 /WX /permissive- /utf-8>
  $<$<NOT:$<CXX_COMPILER_ID:MSVC>>:-Wall -Wextra -Wpedantic -Werror>)
# The fuzz build links core code built for the fuzzer's sanitizers.
if(KV_FUZZ)
  target_compile_options(kv_settings INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
endif()
target_compile_definitions(kv_settings INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_KEYWORDS
  QT_DISABLE_DEPRECATED_UP_TO=0x060400
)

# -DKV_SANITIZE=ON: AddressSanitizer and UndefinedBehaviorSanitizer on everything, any report fatal.
option(KV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KV_SANITIZE)
  set(kv_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(kv_settings INTERFACE ${kv_sanitize_flags})
  target_link_options(kv_settings INTERFACE ${kv_sanitize_flags})
endif()
