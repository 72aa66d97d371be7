% Sample node
ADDRESS 2:250/1
SYSOP Sam Sysop
NETMAIL netmail
AREASFILE config\areas.bbs
FORWARD_QUE fwd.txt
PASSWORD 2:250/5 UPLINK5 uplink
PASSWORD 250/7 SEVEN
END x
