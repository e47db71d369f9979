# Shared compile settings for the project's own targets.

add_library(zenvaro_warnings INTERFACE)
target_compile_options(zenvaro_warnings INTERFACE -Wall -Wextra)
target_compile_definitions(zenvaro_warnings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

if(ZENVARO_SANITIZE)
  target_compile_options(zenvaro_warnings INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zenvaro_warnings INTERFACE -fsanitize=address,undefined)
endif()

# zenvaro_add_library(NAME DIR LIBS...): one static library of a folder, its
# sources globbed so that adding a file touches no build script.
function(zenvaro_add_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(skip IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${skip})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE zenvaro_warnings)
endfunction()

# zenvaro_fuzz_coverage(TARGET): coverage feedback for the fuzz targets that
# exercise the library. Only in the fuzz build with the sanitizers, whose
# runtime gives the tests and programs that also link the library the
# coverage hooks.
function(zenvaro_fuzz_coverage name)
  if(ZENVARO_BUILD_FUZZERS AND ZENVARO_SANITIZE)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
