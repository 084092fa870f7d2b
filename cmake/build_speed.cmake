# What CMake and the compiler offer to build the many small targets faster.
# None of it changes what is built, only how: the same sources, flags and
# tests with or without it.
#
# - Unity builds (CMAKE_UNITY_BUILD, ./run test turns it on): a target's
#   sources compiled in batches, so the Qt headers are parsed once per batch.
# - Precompiled headers: the Qt headers every source of a target includes,
#   and GoogleTest's for the tests, compiled once per target.
# - A faster linker (lld) when the machine has it: a test binary links
#   every layer and Qt.

option(ROMANEIO_PCH "Precompile the Qt and GoogleTest headers of the larger targets" ON)

# In a unity batch a source is included by the batch, so GCC takes a class of
# its anonymous namespace held by another of its classes for one declared in
# a header; the warning says nothing true of the code then.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

option(ROMANEIO_FAST_LINKER "Link with lld when the machine has it" ON)
if(ROMANEIO_FAST_LINKER)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld ROMANEIO_HAVE_LLD)
  if(ROMANEIO_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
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
