# One place for the language level, warnings and Qt's strict defines; every target links it.
add_library(kv_settings INTERFACE)
target_compile_features(kv_settings INTERFACE cxx_std_20)
target_compile_options(kv_settings INTERFACE -Wall -Wextra -Wpedantic -Werror)
target_compile_definitions(kv_settings INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_KEYWORDS
  QT_DISABLE_DEPRECATED_UP_TO=0x060400
)
