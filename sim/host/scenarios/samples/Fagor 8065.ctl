; Controller definition of the Spanish scenario's 3-axis mill (a sample for the sandbox host).
[controller]
name = Fagor 8065
axes = X Y Z
program start = %
program end = M30
tool change = T%02d M06
