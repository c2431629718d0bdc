ษอออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออป
บ  THE EXAMPLE BOARD  -  files new in the last {G days                    บ
บ  Node 1: +1-555-0100, 33600 bps, 24 hours a day                         บ
ศอออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออผ

  The files uploaded since {F, area by area. The complete list of the
  board is ALLFILES.TXT.

