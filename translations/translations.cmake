# The English interface. hearing-aid-console_en.ts (Qt Linguist, kept in the
# repository) is compiled to a .qm at build time and embedded in every program
# as ":/i18n/hearing-aid-console_en.qm" (hac_add_translation_resource, called
# where haresources is built, since generated sources belong to the directory
# of the target that compiles them).
#
# update_translations refreshes the .ts from the sources and forms: new texts
# arrive unfinished for Qt Linguist, texts gone from the sources are dropped,
# and no line numbers are kept, so the file changes only when texts do. The
# test tst_translations does the same refresh on a copy and fails while any
# text lacks its translation.

set(HAC_TS_EN ${CMAKE_SOURCE_DIR}/translations/hearing-aid-console_en.ts)
# Everything whose texts reach the interface; the simulator and tests stay out.
set(HAC_TR_SOURCES app core link panels session widgets forms)
set(HAC_LUPDATE_ARGS -silent -no-obsolete -locations none -source-language zh_CN -target-language en)

if(HAC_QT_MAJOR)
  set(hac_qt_major ${HAC_QT_MAJOR})
else()
  set(hac_qt_major 5)
endif()
set(hac_qt Qt${hac_qt_major})

# Qt's LinguistTools package where installed (qttools5-dev), otherwise the
# tools themselves (qttools5-dev-tools) from Qt's tool folders. A .qm from
# either Qt major version loads in the other, so a Qt 6 build may use Qt 5's.
find_package(${hac_qt}LinguistTools QUIET)
set(hac_qt_bin /usr/lib/qt${hac_qt_major}/bin /usr/lib/qt5/bin)
if(TARGET ${hac_qt}::qmake)
  get_target_property(hac_qmake ${hac_qt}::qmake IMPORTED_LOCATION)
  get_filename_component(hac_qmake_dir ${hac_qmake} DIRECTORY)
  list(APPEND hac_qt_bin ${hac_qmake_dir})
endif()
foreach(tool lrelease lupdate)
  string(TOUPPER ${tool} upper)
  if(TARGET ${hac_qt}::${tool})
    set(HAC_${upper} $<TARGET_FILE:${hac_qt}::${tool}>)
  else()
    find_program(HAC_${upper}_PROGRAM ${tool} HINTS ${hac_qt_bin} NO_DEFAULT_PATH)
    # Not a plain "${tool}" from PATH: on Debian that is qtchooser's wrapper,
    # present without the tools.
    find_program(HAC_${upper}_PROGRAM ${tool}-qt5)
    set(HAC_${upper} ${HAC_${upper}_PROGRAM})
  endif()
  if(NOT HAC_${upper})
    message(FATAL_ERROR "${tool} not found: install qttools5-dev-tools (scripts/install-deps does)")
  endif()
endforeach()

add_custom_target(update_translations
  COMMAND ${HAC_LUPDATE} ${HAC_LUPDATE_ARGS} ${HAC_TR_SOURCES} -ts ${HAC_TS_EN}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Refreshing ${HAC_TS_EN} from the sources"
  VERBATIM)

# Sets `out_var` to a generated source that registers the compiled translation
# as a resource when linked into a program.
function(hac_add_translation_resource out_var)
  set(qm ${CMAKE_CURRENT_BINARY_DIR}/hearing-aid-console_en.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${HAC_LRELEASE} -silent ${HAC_TS_EN} -qm ${qm}
    DEPENDS ${HAC_TS_EN}
    COMMENT "Compiling the English translation"
    VERBATIM)
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/i18n.qrc)
  file(WRITE ${qrc}.in
    "<RCC>\n  <qresource prefix=\"/i18n\">\n    <file>hearing-aid-console_en.qm</file>\n  </qresource>\n</RCC>\n")
  configure_file(${qrc}.in ${qrc} COPYONLY)
  set(cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_i18n.cpp)
  add_custom_command(OUTPUT ${cpp}
    COMMAND ${hac_qt}::rcc -name hac_i18n -o ${cpp} ${qrc}
    DEPENDS ${qrc} ${qm}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    COMMENT "Embedding the English translation"
    VERBATIM)
  set_source_files_properties(${cpp} PROPERTIES SKIP_AUTOGEN ON)
  set(${out_var} ${cpp} PARENT_SCOPE)
endfunction()
