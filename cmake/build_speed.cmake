# What CMake and the compiler offer to build the many small targets faster.
# None of it changes what is built, only how: the same sources, flags and
# tests with or without it.
#
# - Unity builds (CMAKE_UNITY_BUILD, ./run test turns it on): a target's
#   sources compiled in batches, so the Qt headers are parsed once per batch.
#   On the test machine (2 cores) they take the normal tree from 539 s to 311 s.
# - Precompiled headers (ROMANEIO_PCH): the Qt headers and GoogleTest's,
#   compiled once per target. Off: with unity batches they made the same
#   build slower (406 s against 311 s), each target paying for its own.
# - ccache (see the top CMakeLists.txt): a tree built again from nothing
#   takes a minute instead of five.

option(ROMANEIO_PCH "Precompile the Qt and GoogleTest headers of the larger targets" OFF)

# In a unity batch a source is included by the batch, so GCC takes a class of
# its anonymous namespace held by another of its classes for one declared in
# a header; the warning says nothing true of the code then.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

set(romaneio_pch_core
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QHash> <QtCore/QList> <QtCore/QLocale> <QtCore/QObject>
  <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <functional> <memory> <optional> <vector>)
set(romaneio_pch_widgets ${romaneio_pch_core}
  <QtGui/QFont> <QtGui/QKeyEvent> <QtGui/QPainter> <QtWidgets/QApplication> <QtWidgets/QLabel>
  <QtWidgets/QLineEdit> <QtWidgets/QPushButton> <QtWidgets/QWidget>)
set(romaneio_pch_gtest <gtest/gtest.h>)

# romaneio_precompile(TARGET CORE|WIDGETS [TESTS]): the headers of that kind
# of target. A target of one source gains nothing.
function(romaneio_precompile target kind)
  if(NOT ROMANEIO_PCH)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(c_sources ${sources})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(FILTER c_sources INCLUDE REGEX "\\.c$")
  list(LENGTH sources count)
  if(count LESS 2 OR c_sources)
    return()
  endif()
  string(TOLOWER "${kind}" kind)
  set(headers ${romaneio_pch_${kind}})
  if("TESTS" IN_LIST ARGN)
    list(APPEND headers ${romaneio_pch_gtest})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
