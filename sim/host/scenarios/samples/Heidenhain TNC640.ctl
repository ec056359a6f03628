; Steuerungsdefinition der Fräsmaschine des deutschen Szenarios (ein Beispiel für den Sandbox-Host).
[controller]
name = Heidenhain TNC 640
axes = X Y Z
program start = BEGIN PGM
program end = END PGM
tool change = TOOL CALL %d Z
