# bitnames_failing_allocator: linked into a program, it routes the malloc,
# calloc, realloc and free calls of everything linked statically into it
# (module, host, the program's own code) through tests/failing_allocator.cpp,
# which counts them and can make them fail (failing_allocator.h), and it
# replaces the global operator new and operator delete, whose blocks it
# takes and counts the same way.
add_library(bitnames_failing_allocator OBJECT ${PROJECT_SOURCE_DIR}/tests/failing_allocator.cpp)
target_include_directories(bitnames_failing_allocator PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_options(bitnames_failing_allocator INTERFACE -Wl,--wrap=malloc -Wl,--wrap=calloc
    -Wl,--wrap=realloc -Wl,--wrap=free)
bitnames_warnings(bitnames_failing_allocator)

# bitnames_interposed_program(name sources...): a program whose malloc takes
# the place of the C library's for the whole process and fails on demand
# from main on (tests/interposed_malloc.c): the C library's and the C++
# runtime's allocations included, a static initialiser's excluded wherever
# it is linked (interposed_malloc.c comes first, so every other initialiser
# runs after its own would). Sanitizers replace malloc themselves.
function(bitnames_interposed_program name)
    add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/interposed_malloc.c ${ARGN})
    target_link_options(${name} PRIVATE -Wl,--wrap=main)
endfunction()
