# Shared build settings for every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_library(quarvel_options INTERFACE)
target_compile_options(quarvel_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(quarvel_options INTERFACE QT_NO_FOREACH)
target_include_directories(quarvel_options INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/src)

if(QUARVEL_SANITIZE)
    target_compile_options(quarvel_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(quarvel_options INTERFACE -fsanitize=address,undefined)
endif()
if(QUARVEL_FUZZ)
    # Coverage for the fuzzers comes from every library they link, not just
    # from the fuzz target's own file.
    target_compile_options(quarvel_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(QUARVEL_TSAN)
    target_compile_options(quarvel_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(quarvel_options INTERFACE -fsanitize=thread)
endif()

# quarvel_library(NAME SOURCES ... LIBS ...): one layer of the program.
function(quarvel_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC quarvel_options ${ARG_LIBS})
endfunction()
