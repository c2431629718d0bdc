{D files, {E bytes in this area
