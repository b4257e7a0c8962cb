PIC1
D 3
PIC2.GIF
trailing