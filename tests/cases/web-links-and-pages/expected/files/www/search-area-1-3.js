addIndex("area-1-3.html","LAST.ZIP","area 0|file 0|last 0|of 0|the 0|zip 0");
