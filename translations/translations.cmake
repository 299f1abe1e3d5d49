# The English interface. hearing-aid-console_en.ts (Qt Linguist, kept in the
# repository) is compiled to a .qm at build time and embedded as
# ":/i18n/hearing-aid-console_en.qm" through a resource file of its own, whose
# registration object joins haresources. Included from resources/, so the
# generated sources belong to the directory of the target that compiles them.
#
# Targets: update_translations refreshes the .ts from the sources and forms
# (new texts arrive unfinished, texts gone from the sources are dropped); the
# ctest test translations_complete fails while any text lacks its translation.

set(HAC_TRANSLATIONS_DIR ${CMAKE_SOURCE_DIR}/translations)
set(HAC_TS_EN ${HAC_TRANSLATIONS_DIR}/hearing-aid-console_en.ts)
# Everything whose texts reach the interface; the simulator and the tests stay
# out.
set(HAC_TR_SOURCES app core link panels session widgets forms)

if(DEFINED QT_VERSION_MAJOR)
  set(hac_qt Qt${QT_VERSION_MAJOR})
else()
  set(hac_qt Qt5)
endif()

# Qt's LinguistTools package where installed (qttools5-dev), otherwise the
# tools themselves (qttools5-dev-tools) from Qt's binary folder.
find_package(${hac_qt}LinguistTools QUIET)
set(hac_qt_bin /usr/lib/qt5/bin)
if(TARGET ${hac_qt}::qmake)
  get_target_property(hac_qmake ${hac_qt}::qmake IMPORTED_LOCATION)
  get_filename_component(hac_qt_bin ${hac_qmake} DIRECTORY)
endif()
foreach(tool lrelease lupdate)
  string(TOUPPER ${tool} upper)
  if(TARGET ${hac_qt}::${tool})
    set(HAC_${upper} ${hac_qt}::${tool})
  else()
    find_program(HAC_${upper} ${tool} HINTS ${hac_qt_bin} /usr/lib/qt5/bin NO_DEFAULT_PATH)
    find_program(HAC_${upper} NAMES ${tool}-qt5 ${tool})
  endif()
endforeach()
if(NOT HAC_LRELEASE)
  message(FATAL_ERROR "lrelease not found: install qttools5-dev-tools (scripts/install-deps does)")
endif()

set(HAC_QM_EN ${CMAKE_CURRENT_BINARY_DIR}/hearing-aid-console_en.qm)
add_custom_command(OUTPUT ${HAC_QM_EN}
  COMMAND ${HAC_LRELEASE} -silent ${HAC_TS_EN} -qm ${HAC_QM_EN}
  DEPENDS ${HAC_TS_EN}
  COMMENT "Compiling the English translation")

set(HAC_I18N_QRC ${CMAKE_CURRENT_BINARY_DIR}/i18n.qrc)
file(WRITE ${HAC_I18N_QRC}.in
  "<RCC>\n  <qresource prefix=\"/i18n\">\n    <file>hearing-aid-console_en.qm</file>\n  </qresource>\n</RCC>\n")
configure_file(${HAC_I18N_QRC}.in ${HAC_I18N_QRC} COPYONLY)
set(HAC_I18N_CPP ${CMAKE_CURRENT_BINARY_DIR}/qrc_i18n.cpp)
add_custom_command(OUTPUT ${HAC_I18N_CPP}
  COMMAND ${hac_qt}::rcc -name hac_i18n -o ${HAC_I18N_CPP} ${HAC_I18N_QRC}
  DEPENDS ${HAC_I18N_QRC} ${HAC_QM_EN}
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  COMMENT "Embedding the English translation")
set_source_files_properties(${HAC_I18N_CPP} PROPERTIES SKIP_AUTOGEN ON)

if(HAC_LUPDATE)
  set(hac_lupdate_args -silent -no-obsolete -locations none -source-language zh_CN -target-language en)
  add_custom_target(update_translations
    COMMAND ${HAC_LUPDATE} ${hac_lupdate_args} ${HAC_TR_SOURCES} -ts ${HAC_TS_EN}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    COMMENT "Refreshing ${HAC_TS_EN} from the sources"
    VERBATIM)
  if(TARGET ${HAC_LUPDATE})
    set(hac_lupdate_path $<TARGET_FILE:${HAC_LUPDATE}>)
  else()
    set(hac_lupdate_path ${HAC_LUPDATE})
  endif()
  add_test(NAME translations_complete
    COMMAND ${CMAKE_COMMAND} -DLUPDATE=${hac_lupdate_path}
            "-DLUPDATE_ARGS=${hac_lupdate_args}" "-DSOURCES=${HAC_TR_SOURCES}"
            -DTS=${HAC_TS_EN} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/translations_check
            -P ${HAC_TRANSLATIONS_DIR}/check_complete.cmake
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
endif()
