; Controller definition of the demo's 3-axis mill (a sample for the sandbox host).
[controller]
name = Fanuc 0i-MF
axes = X Y Z
program start = %
program end = M30
tool change = T%d M06
