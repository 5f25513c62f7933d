# The application shell's entry, single instance, translator, resources and
# sounds: two programs from one source, the creator and the player, differing
# only in their edition word. The resources folder is copied beside them.
find_package(Qt5 REQUIRED COMPONENTS Network Multimedia Test)

# The built-in resources (":/resources/..."): the version and whatever 3D
# models resources/opengl holds. The list is made when CMake runs, so models
# added there join without editing a resource file.
file(GLOB app_builtin_models CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/resources
  ${CMAKE_SOURCE_DIR}/resources/opengl/*.xml)
# The page view's pictures (drawn by scripts/draw_bitmaps.py).
file(GLOB_RECURSE app_builtin_bitmaps CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/resources
  ${CMAKE_SOURCE_DIR}/resources/bitmaps/*.png)
# The SCORM package templates (written by scripts/make_scorm_templates.py).
file(GLOB app_builtin_scorm CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/resources
  ${CMAKE_SOURCE_DIR}/resources/scorm/*)
set(app_qrc_entries "")
foreach(entry settings/version.ini ${app_builtin_models} ${app_builtin_bitmaps} ${app_builtin_scorm})
  string(APPEND app_qrc_entries "    <file alias=\"${entry}\">${CMAKE_SOURCE_DIR}/resources/${entry}</file>\n")
endforeach()
# Pictures that the code names without their extension.
foreach(entry bitmaps/calc_settable_mode_on bitmaps/calc_settable_mode_off)
  string(APPEND app_qrc_entries "    <file alias=\"${entry}\">${CMAKE_SOURCE_DIR}/resources/${entry}.png</file>\n")
endforeach()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/resources.qrc.new
  "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/resources\">\n${app_qrc_entries}  </qresource>\n</RCC>\n")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/resources.qrc.new ${CMAKE_CURRENT_BINARY_DIR}/resources.qrc COPYONLY)

# The application's own sources join the Qt library of app/ (its glob takes
# the app/ files): every source and form of panels/ (editors, panels, dialogs,
# the sound player and the action model) and the built-in resources.
file(GLOB panels_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/panels/*.cpp ${CMAKE_SOURCE_DIR}/panels/*.h
  ${CMAKE_SOURCE_DIR}/panels/*.ui)
target_sources(app_core PRIVATE ${panels_sources} ${CMAKE_CURRENT_BINARY_DIR}/resources.qrc)
set_target_properties(app_core PROPERTIES AUTORCC ON AUTOUIC ON AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR}/panels)
target_link_libraries(app_core PUBLIC Qt5::Network Qt5::Multimedia)
# The SCORM packages are ZIP files written by minizip.
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
target_link_libraries(app_core PUBLIC PkgConfig::MINIZIP)

# The resources folder beside the programs, refreshed at every build.
add_custom_target(app_resources ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources ${CMAKE_CURRENT_BINARY_DIR}/resources
  COMMENT "Copying the resources beside the programs")

add_executable(mathactivities ${CMAKE_SOURCE_DIR}/app/main.cpp)
target_compile_definitions(mathactivities PRIVATE EDITION_WORD=0x00)
add_executable(mathactivities-player ${CMAKE_SOURCE_DIR}/app/main.cpp)
target_compile_definitions(mathactivities-player PRIVATE EDITION_WORD=0x4F)
foreach(program mathactivities mathactivities-player)
  target_link_libraries(${program} PRIVATE app_core)
  add_dependencies(${program} app_resources)
endforeach()

if(BUILD_TESTS)
  file(GLOB app_shell_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/app/application/*.cpp)
  if(app_shell_tests)
    add_executable(tests_application ${app_shell_tests})
    target_link_libraries(tests_application PRIVATE app_core Qt5::Test GTest::gtest)
    set_target_properties(tests_application PROPERTIES AUTOMOC ON)
    target_include_directories(tests_application PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(tests_application PRIVATE SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      PROGRAM_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    add_dependencies(tests_application mathactivities mathactivities-player app_resources)
    # The tests make a QApplication, which needs a display: list them when
    # ctest runs (under Xvfb), not at build time.
    # Their windows need the activation of the one test display, which any
    # other test's window would take: they run alone.
    gtest_discover_tests(tests_application TEST_PREFIX "application." DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE)
  endif()
endif()

# The panels' tests: one Application for the run (styles, translator and the
# built-in pictures), at 96 dpi; their popups need the one test display's
# activation, so they run alone.
if(BUILD_TESTS)
  file(GLOB panels_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/panels/*.cpp)
  if(panels_tests)
    add_executable(tests_panels ${panels_tests})
    target_link_libraries(tests_panels PRIVATE app_core Qt5::Test GTest::gtest)
    set_target_properties(tests_panels PROPERTIES AUTOMOC ON)
    target_include_directories(tests_panels PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(tests_panels PRIVATE SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      PROGRAM_DIR="${CMAKE_CURRENT_BINARY_DIR}" BUILD_DIR="${CMAKE_BINARY_DIR}")
    add_dependencies(tests_panels app_resources)
    gtest_discover_tests(tests_panels TEST_PREFIX "panels." DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE)
  endif()
endif()
