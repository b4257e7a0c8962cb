D 4
sgz42.exe
sgz43.exe
sgz44.exe
sgz47.exe
sgz48.exe
