ษอออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออป
บ  THE EXAMPLE BOARD  -  complete list of downloadable files              บ
บ  Node 1: +1-555-0100, 33600 bps, 24 hours a day                         บ
ศอออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออผ

First area: {A {B
            {C
Previous list left {D files of {E bytes in its last area.

