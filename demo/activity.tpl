----------------------------------------
23:40 READY FOR CALLS
----------------------------------------
23:41 OLD CALLER [10] x YESTERVILLE, OH at 2400 bps on @YESTERDAY@
23:44 1 message left in GENERAL
23:59 Signed off NORMALLY. Time Logged: 18 with 42 left
----------------------------------------
00:01 READY FOR CALLS
----------------------------------------
06:58 SYSOP [255] x Logged on locally on @TODAY@
07:02 New user added: KAREN WHITE
07:20 Signed off NORMALLY. Time Logged: 22 with 9999 left
----------------------------------------
07:21 READY FOR CALLS
----------------------------------------
08:15 MARY JONES [20] x SPRINGFIELD, IL at 14400 bps on @TODAY@
08:16 UPLOADED NEWGAME.ZIP
08:19 UPLOADED NEWGAME2.ZIP
08:20 1 message left in GENERAL
08:31 Signed off NORMALLY. Time Logged: 16 with 44 left
----------------------------------------
08:32 READY FOR CALLS
----------------------------------------
09:02 Dave Miller [10] x PORTLAND, OR at 9600 bps on @TODAY@
09:05 Batch download of TETRIS.ZIP
09:06 Batch download of DOOM1.ZIP
09:09 Off by DROPPING CARRIER. Time Logged: 7 with 53 left
----------------------------------------
09:10 READY FOR CALLS
----------------------------------------
10:44 KAREN WHITE [5] x LAKE WOBEGON, MN at 2400 bps on @TODAY@
10:45 New user added: KAREN WHITE
10:50 1 message left in SYSOP
10:58 1 message left in GENERAL
11:49 Signed off NORMALLY. Time Logged: 65 with 0 left
----------------------------------------
11:50 READY FOR CALLS
----------------------------------------
12:03 HIDDEN GUEST [1] x NOWHERE at 300 bps on @TODAY@
12:04 Batch download of SECRET.ZIP
12:10 Signed off NORMALLY. Time Logged: 6 with 54 left
----------------------------------------
12:11 READY FOR CALLS
