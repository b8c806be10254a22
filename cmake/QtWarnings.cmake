# Strict warnings for our own targets only; system and SDK headers are included as SYSTEM.
function(qt_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()
