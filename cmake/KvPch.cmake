# Precompiled headers. Qt's and GoogleTest's headers are most of what each file compiles; each set
# below is compiled once per build and reused by every target of its kind (REUSE_FROM), so the
# targets' flags must agree with the set's: they all link kv_settings, and are all compiled as
# position-independent code (libraries and programs alike) so that one set serves both.
#
#   kv_pch_core      QtCore and the standard library: the core, the scan, the command line
#   kv_pch_gui       the same and QtWidgets: the windows, the shell, the program, the benchmark
#   kv_pch_test      kv_pch_core's headers and GoogleTest: the core's tests and their fixtures
#   kv_pch_guitest   kv_pch_gui's headers, GoogleTest and QtTest: the windows' tests
#
# -DKV_PCH=OFF builds without them (to check that every file includes what it uses).
option(KV_PCH "Compile Qt's and GoogleTest's headers once per build" ON)

set(kv_pch_core_headers
  <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QSet> <QString>
  <QStringList> <QStringView> <QTextStream>
  <algorithm> <functional> <memory> <optional> <utility> <vector>)
set(kv_pch_gui_headers ${kv_pch_core_headers}
  <QAction> <QApplication> <QComboBox> <QLabel> <QLineEdit> <QMenu> <QPlainTextEdit> <QPushButton>
  <QTimer> <QWidget>)
set(kv_pch_test_headers <gtest/gtest.h> <QTemporaryDir>)

# kv_pch_set(name headers... LIBS libraries...): one set, compiled in a target of its own.
function(kv_pch_set name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  if(NOT KV_PCH)
    return()
  endif()
  add_library(${name} OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch.cpp")
  target_link_libraries(${name} PRIVATE kv_settings ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# kv_use_pch(set target...): the targets compile with the set's headers.
function(kv_use_pch set)
  if(NOT KV_PCH)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM ${set})
  endforeach()
endfunction()

kv_pch_set(kv_pch_core HEADERS ${kv_pch_core_headers} LIBS Qt6::Core)
kv_pch_set(kv_pch_gui HEADERS ${kv_pch_gui_headers} LIBS Qt6::Widgets)
