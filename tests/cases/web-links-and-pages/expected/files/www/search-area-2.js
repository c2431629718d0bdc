addIndex("area-2.html",0,"DRAGON.ZIP\x01BLOCKS.ZIP","blocks 1|door 0|dragon 0|falling 1|fight 0|game 0|the 0");
