{B holds{D file(s) of{E bytes.

