; Controller definition of the Tornix scenario's 2-axis lathe (a sample for the sandbox host).
[controller]
name = Okuma OSP-P300L
axes = X Z
program start = %
program end = M02
tool change = T%04d
