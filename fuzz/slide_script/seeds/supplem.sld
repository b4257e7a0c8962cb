D 6
sgz40.exe
sgz41.exe
sgz42.exe
sgz43.exe
sgz44.exe
sgz45.exe
sgz46.exe
sgz47.exe
sgz48.exe
sgz49.exe
