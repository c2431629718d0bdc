addIndex("area-1.html",0,"MY FILE.ZIP\x01NO#1.ZIP\x01100%.TXT","blank 0|cent 2|file 0|has 0|hash 1|hundred 2|name 0|number 1|one 1|per 2|whose 0|with 1");
