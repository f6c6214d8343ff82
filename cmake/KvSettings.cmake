# One place for the language level, warnings and Qt's strict defines; every target links it.
add_library(kv_settings INTERFACE)
target_compile_features(kv_settings INTERFACE cxx_std_20)
# Each compiler's own spelling of "all warnings", as errors unless -DKV_WERROR=OFF (the run
# command's build, so that a newer compiler's new warning does not stop a user's build).
option(KV_WERROR "Treat warnings as errors" ON)
target_compile_options(kv_settings INTERFACE
  $<$<CXX_COMPILER_ID:MSVC>:/W4 /permissive- /utf-8>
  $<$<NOT:$<CXX_COMPILER_ID:MSVC>>:-Wall -Wextra -Wpedantic>)
if(KV_WERROR)
  target_compile_options(kv_settings INTERFACE $<IF:$<CXX_COMPILER_ID:MSVC>,/WX,-Werror>)
endif()
# Qt asks for position-independent code; programs get it too (in place of the position-independent
# executable code they would get), so that one precompiled header serves libraries and programs.
if(NOT MSVC)
  target_compile_options(kv_settings INTERFACE -fPIC)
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
# -DKV_FUZZ=ON (clang): the libFuzzer targets too; all code is then built with the fuzzer's
# coverage, so that the targets see into the libraries they drive.
option(KV_FUZZ "Build the libFuzzer targets as well (clang only)" OFF)
set(kv_sanitizers)
if(KV_SANITIZE)
  list(APPEND kv_sanitizers address undefined)
endif()
if(KV_FUZZ)
  list(PREPEND kv_sanitizers fuzzer-no-link)
endif()
if(kv_sanitizers)
  list(JOIN kv_sanitizers "," kv_sanitizer_list)
  set(kv_sanitize_flags -fsanitize=${kv_sanitizer_list} -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  target_compile_options(kv_settings INTERFACE ${kv_sanitize_flags})
  target_link_options(kv_settings INTERFACE ${kv_sanitize_flags})
endif()
