D 4
sgz36.exe
sgz40.exe
sgz41.exe
sgz45.exe
sgz46.exe
sgz49.exe
