# Test executables link the module's code statically: every object library of the module (so each
# scheme's registration runs) and the programmer stand-in. One CTest test per executable keeps the
# cross build's emulator start-ups few.
if(CMAKE_CROSSCOMPILING)
  # GoogleTest built from source for the target.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()

# Subdirectories of the module append their object library here.
define_property(GLOBAL PROPERTY NANDALG_MODULE_LIBS BRIEF_DOCS "module object libraries" FULL_DOCS "x")
set_property(GLOBAL PROPERTY NANDALG_MODULE_LIBS "")

function(nandalg_module_library name)
  set_property(GLOBAL APPEND PROPERTY NANDALG_MODULE_LIBS ${name})
endfunction()

# nandalg_add_test(NAME n SOURCES a.cpp ... [LIBS extra ...])
function(nandalg_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  get_property(mod GLOBAL PROPERTY NANDALG_MODULE_LIBS)
  target_link_libraries(${T_NAME} PRIVATE ${mod} nandsim testsupport ${T_LIBS} GTest::gtest GTest::gtest_main
                        Threads::Threads)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600)
endfunction()
