Header of {b} ({a}): {d} files, {e} bytes so far
