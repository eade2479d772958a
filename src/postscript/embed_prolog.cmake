# Joins the prolog's PostScript parts, in the order prolog_parts.txt gives,
# into a C++ source holding the text as one constant string.
#   cmake -DPSDIR=<dir of the parts> -DOUT=<file.cpp> -P embed_prolog.cmake
file(STRINGS ${PSDIR}/prolog_parts.txt parts)
set(text "")
foreach(part ${parts})
    file(READ ${PSDIR}/${part} body)
    string(APPEND text "${body}")
endforeach()
string(FIND "${text}" ")qevps\"" clash)
if(NOT clash EQUAL -1)
    message(FATAL_ERROR "the prolog holds the raw-string delimiter )qevps\"")
endif()
file(WRITE ${OUT}.tmp
"// Generated at build time from src/postscript/*.ps by embed_prolog.cmake.
#include \"postscript/prolog.h\"

extern const char prolog_text[] = R\"qevps(${text})qevps\";
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
