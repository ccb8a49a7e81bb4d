# Links tests/failing_allocator.cpp into `target` and routes the malloc,
# calloc, realloc and free calls of everything linked statically into it
# (module, host, the target's own code) through that file, which counts them
# and can make them fail.
function(bitnames_failing_allocator target)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/failing_allocator.cpp)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_options(${target} PRIVATE -Wl,--wrap=malloc -Wl,--wrap=calloc
        -Wl,--wrap=realloc -Wl,--wrap=free)
endfunction()
