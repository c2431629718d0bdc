addIndex("area-1.html","MY FILE.ZIP\nNO#1.ZIP\n100%.TXT","100 2|blank 0|cent 2|file 0|has 0|hash 1|hundred 2|my 0|name 0|no 1|number 1|one 1|per 2|txt 2|whose 0|with 1|zip 00");
