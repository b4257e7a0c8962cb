x Up F1 Alt+F10 Ctrl+Home text:keys.txt attr:a.txt
{ t a b c } d "héllo" wait:1.5s idle
printer:off printer:on mouse:left quit # done
