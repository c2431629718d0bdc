addIndex("area-1-3.html",0,"LAST.ZIP","area 0|file 0|last 0|of 0|the 0");
