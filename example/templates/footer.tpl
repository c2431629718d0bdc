
The last area left {D files and {E bytes; {{A} is the area number.
Call again soon!
