# Precompiled headers for the two families of files a fresh build spends most
# of its time parsing: the test framework (every test file) and the Qt widgets
# (every shell, dialog and window-test file). Each set is compiled once, by a
# small anchor target, and the targets that include it reuse that one result.
#
# GCC refuses a precompiled header whose flags differ from the file's and reads
# the plain headers instead, so a target reusing the wrong set costs time, never
# correctness. The sanitizer and fuzz builds keep plain includes.

set(_pch_anchor ${CMAKE_BINARY_DIR}/pch_anchor.cpp)
file(WRITE ${_pch_anchor} "// Anchors a precompiled header; no code of its own.\n")

set(_pch_std <algorithm> <array> <cstdint> <cstring> <functional> <memory> <string> <vector>)
set(_pch_qt <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox>
  <QGridLayout> <QLabel> <QPainter> <QPushButton> <QString> <QVBoxLayout> <QWidget>)

set(QUIB_PCH OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT QUIB_SANITIZE AND NOT QUIB_FUZZ AND NOT QUIB_TSAN)
  set(QUIB_PCH ON)
  # A refused header is a slow build, not a broken one: say so.
  add_compile_options(-Winvalid-pch)
  find_package(GTest REQUIRED)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)

  add_library(quib_pch_tests OBJECT ${_pch_anchor})
  target_link_libraries(quib_pch_tests PRIVATE GTest::gtest)
  target_precompile_headers(quib_pch_tests PRIVATE <gtest/gtest.h> ${_pch_std})

  add_library(quib_pch_qt OBJECT ${_pch_anchor})
  target_link_libraries(quib_pch_qt PRIVATE Qt6::Widgets)
  target_precompile_headers(quib_pch_qt PRIVATE ${_pch_qt} ${_pch_std})

  add_library(quib_pch_qt_tests OBJECT ${_pch_anchor})
  target_link_libraries(quib_pch_qt_tests PRIVATE Qt6::Widgets GTest::gtest)
  target_precompile_headers(quib_pch_qt_tests PRIVATE <gtest/gtest.h> ${_pch_qt} ${_pch_std})
endif()

# quib_reuse_pch(target tests|qt|qt_tests): the target's files start from that set.
function(quib_reuse_pch target kind)
  if(QUIB_PCH)
    target_precompile_headers(${target} REUSE_FROM quib_pch_${kind})
    # GCC 12 reports libstdc++'s own string concatenation as out of bounds once
    # the library comes precompiled (its system-header status no longer hides
    # that false alarm); the sanitizer build still checks every access.
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
endfunction()
