# One CTest test per test executable. Windows executables run under Wine through the
# cross-compiling emulator that the toolchain file sets.
function(ordanel_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} gtest_main gtest)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    if(NOT WIN32 AND ORDANEL_SANITIZE)
        target_compile_options(${name} PRIVATE ${ORDANEL_SANITIZER_FLAGS})
        target_link_options(${name} PRIVATE ${ORDANEL_SANITIZER_FLAGS})
    endif()
    if(WIN32)
        # Windows test programs are console programs that may open windows.
        target_link_options(${name} PRIVATE -mconsole)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "ORDANEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORDANEL_FIXTURES_DIR=${CMAKE_SOURCE_DIR}/../shared/fixtures/real")
endfunction()

# Adds every direct subfolder of DIR that has a CMakeLists.txt.
function(ordanel_add_subfolders dir)
    file(GLOB children RELATIVE ${dir} CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
    foreach(child ${children})
        get_filename_component(sub ${child} DIRECTORY)
        add_subdirectory(${dir}/${sub})
    endforeach()
endfunction()
