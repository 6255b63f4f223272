# One library target per layer.  Sources are picked up from the layer's folder, so adding a unit
# needs no edit here; a layer links only the layers below it, so an upward include fails to build.
function(kvor_layer name)
  cmake_parse_arguments(L "" "" "DEPS;SYSLIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  # A backend folder (backend, mail_backend, ...) is a module loaded while the program runs, built by
  # a target of its own.
  list(FILTER srcs EXCLUDE REGEX "/([a-z]+_)?backend/")
  if(srcs)
    add_library(${name} STATIC ${srcs})
  else()
    add_library(${name} INTERFACE)
  endif()
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${L_DEPS} ${L_SYSLIBS})
  else()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${L_DEPS} ${L_SYSLIBS})
  endif()
endfunction()

# One GoogleTest program per layer, from every .cpp in tests/<layer>.
function(kvor_layer_tests name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  target_link_libraries(${name}_tests PRIVATE ${name} GTest::gtest GTest::gmock GTest::gtest_main ${ARGN})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "KVOR_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
