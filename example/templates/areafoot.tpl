  Files in this area:{D    Bytes:{E

