Footer [{A}][{B}] {D} {{E}
