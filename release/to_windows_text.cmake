# Copies a text file for a Windows user: CRLF line ends, and the UTF-8 byte order mark when it holds more than
# ASCII. Notepad before Windows 10 (1809) shows a text with bare LF line ends as one long line, and reads UTF-8
# without the mark as the ANSI code page. Run with -DIN=... -DOUT=...
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
if(text MATCHES "[^\t\r\n -~]")
    string(ASCII 239 187 191 mark)
    string(PREPEND text "${mark}")
endif()
file(WRITE ${OUT} "${text}")
