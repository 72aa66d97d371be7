address 250/1.5@fidonet
sysop  Joe
password 250/40000 X y
