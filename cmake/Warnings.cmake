# One set of warnings for every target of the project, for g++ and clang.
function(bitnames_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
        -Wcast-qual -Wformat=2 -Wundef -Wnull-dereference -Wdouble-promotion
        -Wmissing-declarations
        $<$<COMPILE_LANGUAGE:C>:-Wstrict-prototypes -Wmissing-prototypes -Wwrite-strings>
        $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual>
        $<$<BOOL:${BITNAMES_WERROR}>:-Werror>)
endfunction()
