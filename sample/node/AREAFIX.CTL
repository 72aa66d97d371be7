% Vantrim sample node: 2:250/1, a hub in net 250.
% Lines that begin with "%" are comments.
ADDRESS 2:250/1
SYSOP Sam Sysop
NETMAIL netmail
AREASFILE Config\Areas.bbs
FORWARD_QUE config\fwdqueue.txt
% AreaFix passwords of the linked nodes: address, password, and a remark.
% 2:250/9 has none on file: its request goes out as "No Password on file".
PASSWORD 2:250/5 UPLINK5 uplink
PASSWORD 2:250/7 SEVEN7 hub
