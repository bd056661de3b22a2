# Helpers shared by every folder's CMakeLists.txt.

# kv_server(NAME SOURCES...): an in-process server or plain library loaded by
# dlopen under its suite name (NAME.so, no "lib" prefix).
# Only the entry points marked for export are visible, so that a server's
# object count and templates stay its own and it can really be unloaded.
function(kv_server name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX ""
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE kvplatform)
endfunction()

# kv_test(NAME SOURCES... [LIBS lib...] [PROPERTIES prop value...]): a
# GoogleTest program whose cases are registered one by one with CTest, each
# with the given test properties. Every test process gets a machine root of
# its own from kvtest_main, so the cases run in parallel.
function(kv_test name)
  if(NOT KV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE kvtest_main kvplatform GTest::gtest ${T_LIBS})
  if(KV_SANITIZE)
    # Test sources are most of the sanitizer build's compile time (GoogleTest
    # under ASan at -O2 with full debug information); line tables and -O1
    # are what the sanitizers' reports need, and the code under test keeps
    # its own flags.
    target_compile_options(${name} PRIVATE -O1 -g1)
  endif()
  if(T_PROPERTIES)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${T_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# kv_install(TARGET...): the targets that install/install.sh copies into the
# machine root's program folder (build/install-files.txt lists their files).
# Tests, test servers and build-time generators are not installed.
function(kv_install)
  set_property(GLOBAL APPEND PROPERTY KV_INSTALL_TARGETS ${ARGN})
endfunction()

# kv_install_server(TARGET...): installed COM servers, registered by the
# installation with kvregsvr (build/install-servers.txt).
function(kv_install_server)
  kv_install(${ARGN})
  set_property(GLOBAL APPEND PROPERTY KV_INSTALL_SERVERS ${ARGN})
endfunction()

# kv_install_in(FOLDER TARGET...): installed targets that go into a
# sub-folder of the program folder (and are built into the same sub-folder
# of build/bin).
function(kv_install_in folder)
  set_target_properties(${ARGN} PROPERTIES KV_INSTALL_FOLDER ${folder})
  kv_install(${ARGN})
endfunction()

function(kv_write_install_manifest)
  foreach(kind TARGETS SERVERS)
    get_property(targets GLOBAL PROPERTY KV_INSTALL_${kind})
    list(REMOVE_DUPLICATES targets)
    set(content "")
    foreach(t ${targets})
      set(folder "$<TARGET_PROPERTY:${t},KV_INSTALL_FOLDER>")
      string(APPEND content "$<$<BOOL:${folder}>:${folder}/>$<TARGET_FILE_NAME:${t}>\n")
    endforeach()
    string(TOLOWER ${kind} name)
    if(name STREQUAL "targets")
      set(name files)
    endif()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/install-${name}.txt CONTENT "${content}")
  endforeach()
endfunction()
