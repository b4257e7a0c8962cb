#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Builds the golden screens of tests/reader/expected/ (title screen, the six drop-downs, the farewell)
from the tables of the reader's screens, cell by cell, without running the program:
  golden_screens.py DIR"""
import sys
W,H=80,25
def blank(): return [[(' ',0x00) for _ in range(W)] for _ in range(H)]
class S:
    def __init__(s): s.g=blank(); s.r=1; s.c=1; s.fg=7; s.bg=0
    def col(s,fg,bg=None): s.fg=fg; s.bg=s.bg if bg is None else bg
    def loc(s,r,c): s.r,s.c=r,c
    def text(s,t):
        for ch in t:
            s.g[s.r-1][s.c-1]=(ch,(s.bg&7)<<4|s.fg&15); s.c+=1
            if s.c>80: s.c=1; s.r+=1
    def line(s,t=''): s.text(t); s.r+=1; s.c=1
    def clear(s):
        s.g=[[(' ',(s.bg&7)<<4|s.fg&15) for _ in range(W)] for _ in range(H)]; s.r=s.c=1
def title(s):
    s.col(0,0); s.clear()
    s.col(7,4); s.text("Byte Herald ")
    for hot,rest in [(" N","ews"),("  T","op Lista"),("  F","árasztás"),("  P","rogramokról"),("  U","serek"),("    K","épözön (VGA)")]:
        s.col(4,3); s.text(hot); s.col(0,3); s.text(rest)
    s.loc(8,1); s.col(1,0); s.text(' '*22); s.col(14,4); s.line("╔═════════════════════════════╗")
    for t in ["║                             ║","║     Program & Design by     ║","║                             ║","║        Varjas  Bence        ║","║     alias Csillagszemü      ║","║                             ║","║      of STARGAZERS crew     ║","║                             ║","╚═════════════════════════════╝"]:
        s.col(1,0); s.text(' '*22); s.col(14,4); s.text(t); s.col(4,1); s.line("  ")
    s.col(1,0); s.text(' '*23); s.col(14,1); s.text(' '*32); s.line()
D={
 'news':((13,18),13,"├────┴──────────┐","│               │","├───────────────┤","└───────────────┘",14,[" Byte  Herald  ","  Impresszum   ","   Contacts    "," Pályázat újra ","  Mi várható?  ","Tagot keresünk!","  C-64 magnó!  ","  Egy levélke  ","   KRX party   "," Nemo üzenetei "]),
 'top':((19,29),19,"├─────────┴──────────┐","│                    │","├────────────────────┤","└────────────────────┘",20,["  Sketch Marker Top ","    CHARTS / Nemo   ","   Havi összesítés  ","    CHARTS 1./ ZED  ","    CHARTS 2./ZED   "]),
 'farasztas':((30,40),30,"├─────────┴───────┐","│                 │","├─────────────────┤","└─────────────────┘",31,["  Rendör viccek  "," Ållati jó viccek","      Jokes      ","Murphey törvények"," Murphey törv.2  ","  Viccelödjünk!  ","  Playboy jokes  "]),
 'programokrol':((41,54),41,"├────────────┴┐","│             │","├─────────────┤","└─────────────┘",42,[" Hot stuffs! ","  Countdown  ","  Dr. Brain  ","    Póker    ","  MIG-29 M  "]),
 'userek':((54,62),54,"├───────┴──────────┐","│                  │","├──────────────────┤","└──────────────────┘",55,["  Ventura oktató  ","  Ventura oki 2.  ","  Virusfajták 1.  ","  Virusfajták 2.  ","  Virusfajták 3.  "]),
 'kep':((65,),60,"┌────┴────────────┬","│                 │",None,"└─────────────────┘",61,["  Képmelléklet  "]),
}
def dropdown(s,name,sel=1):
    marks,fc,top,item,sep,bot,tc,titles=D[name]
    s.col(0,3)
    for m in marks: s.g[0][m-1]=("│",0x30)
    r=2; s.loc(r,fc); s.line(top); r+=1
    for i in range(len(titles)):
        s.loc(r,fc); s.line(item); r+=1
        if i<len(titles)-1: s.loc(r,fc); s.line(sep); r+=1
    s.loc(r,fc); s.line(bot)
    for i,t in enumerate(titles,1):
        s.loc(2*i+1,tc); s.col(15,4 if i==sel else 3); s.line(t); s.col(0,3)
def dump(s,base):
    open(base+'.txt','w').write(''.join(''.join(ch for ch,a in row)+'\n' for row in s.g))
    open(base+'.attr','w').write(''.join(''.join('%02X'%a for ch,a in row)+'\n' for row in s.g))
out=sys.argv[1]
s=S(); title(s); dump(s,out+'/title')
for n in D:
    s=S(); title(s); dropdown(s,n); dump(s,out+'/dropdown_'+n)
s=S(); s.col(6,0); s.clear(); s.line("                      Viszlát! Keresd a következö számot!"); dump(s,out+'/farewell')
