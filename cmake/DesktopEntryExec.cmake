# tessaly_desktop_exec(<out> <prefix> <bindir>): the Exec value of the menu entry for the program
# installed under <prefix>. Its absolute path, with "%" doubled (no field code), quoted when it
# holds a character that desktop entries reserve ('"', '`', '$' and '\' taking a backslash
# inside the quotes), then escaped as a string value (backslash, line end, tab, carriage return
# and space), as the program writes its login entry.
function(tessaly_desktop_exec out prefix bindir)
    if(IS_ABSOLUTE "${bindir}")
        set(program "${bindir}/tessaly")
    else()
        set(program "${prefix}/${bindir}/tessaly")
    endif()
    string(REPLACE "%" "%%" program "${program}")
    if(program MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
        string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" program "${program}")
        set(program "\"${program}\"")
    endif()
    string(REPLACE "\\" "\\\\" program "${program}")
    string(REPLACE "\n" "\\n" program "${program}")
    string(REPLACE "\t" "\\t" program "${program}")
    string(REPLACE "\r" "\\r" program "${program}")
    string(REPLACE " " "\\s" program "${program}")
    set(${out} "${program}" PARENT_SCOPE)
endfunction()
