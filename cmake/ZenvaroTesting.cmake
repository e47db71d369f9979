# zenvaro_add_qtests(LIBS ... [ENVIRONMENT k=v ...] [TIMEOUT s]): one Qt Test
# program and one ctest entry for every tst_*.cpp of the calling folder. Tests
# are named after the folder and the file, e.g. catalog/tst_rows.
function(zenvaro_add_qtests)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;ENVIRONMENT;EXTRA_SOURCES" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(source IN LISTS test_sources)
    get_filename_component(base ${source} NAME_WE)
    string(REPLACE "/" "_" prefix ${folder})
    set(target ${prefix}_${base})
    add_executable(${target} ${source} ${ARG_EXTRA_SOURCES})
    target_link_libraries(${target} PRIVATE Qt6::Test zenvaro_testsupport zenvaro_warnings ${ARG_LIBS})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    add_test(NAME ${folder}/${base} COMMAND ${target})
    set_tests_properties(${folder}/${base} PROPERTIES
      TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "QT_QUICK_CONTROLS_STYLE=Basic;ZENVARO_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data;${ARG_ENVIRONMENT}")
  endforeach()
endfunction()
