ษอออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออป
บ  THE EXAMPLE BOARD  -  complete list of downloadable files              บ
บ  Node 1: +1-555-0100, 33600 bps, 24 hours a day                         บ
ศอออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออออผ

  Every file of the board, area by area. Download from the Files menu, or
  request a file by its name. The new uploads are in NEWFILES.TXT as well.

