#!/usr/bin/perl
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks a fixture node (node_fixture.sh) after a run of the fault-injection pass and prints one
# line per fault found; prints nothing when the node is as it must be. In one process, so that
# thousands of cases cost no fork per check.
# Usage: node_check.pl DIR WORK PHASE STATUS ACTION [CLEANED]
#   WORK holds old_areas, old_backup and new_areas (the contents the run starts from and makes);
#   PHASE is "injected" (the run with the fault) or "next" (the clean run after it); STATUS is
#   the run's exit status; ACTION what was injected (KILL or an errno name). With CLEANED 0
#   (the next run after one that failed) a dropped area's directory may stay: a cleanup that
#   fails is told and leaves its directory.
use strict;
use warnings;

my ($dir, $work, $phase, $status, $action, $cleaned) = @ARGV;
$cleaned //= 1;
my @dropped = qw(a1 a3 a4 b1 b2);
my @kept = qw(k1 q1);
my %dropped_tags = ('250/5' => [qw(A1 A3 A4)], '250/7' => [qw(B1 B2)]);
my @faults;

sub slurp {
  my ($path) = @_;
  open(my $file, '<:raw', $path) or return undef;
  local $/;
  my $bytes = <$file>;
  close($file);
  return defined $bytes ? $bytes : '';
}

sub same_file {
  my @a = stat($_[0]);
  my @b = stat($_[1]);
  return @a && @b && $a[0] == $b[0] && $a[1] == $b[1];
}

my $old_areas = slurp("$work/old_areas");
my $old_backup = slurp("$work/old_backup");
my $new_areas = slurp("$work/new_areas");
my $areas = slurp("$dir/config/areas.bbs");
my $backup_path = "$dir/config/areas.bak";
my $backup = slurp($backup_path);
my $killed = $status == 137;

if (!defined $areas) {
  push @faults, 'areas file missing';
  $areas = '';
} elsif ($areas ne $old_areas && $areas ne $new_areas) {
  push @faults, 'areas file partial';
}
if (defined $backup) {
  # The old areas file once a run has put its new one in place, else the backup it found; a
  # next run with nothing left to drop may keep the new one as well.
  my $before = $phase eq 'next' ? $new_areas : $old_backup;
  push @faults, 'backup wrong' if $backup ne $before && $backup ne $old_areas;
  push @faults, 'backup is a second name of the areas file'
    if !$killed && same_file($backup_path, "$dir/config/areas.bbs");
} else {
  # The node starts with a backup: no run, however it ends, leaves it without one.
  push @faults, 'no backup';
}

# Every *.msg whole, and what else the netmail directory and config/ hold.
my $tear = " --- Vantrim v0.02\r";
my (@messages, @strays);
opendir(my $netmail, "$dir/netmail") or die "no netmail directory in $dir";
for my $name (sort readdir($netmail)) {
  next if $name eq '.' || $name eq '..';
  if ($name !~ /\.msg$/i) {
    push @strays, "netmail/$name";
    next;
  }
  next if $name eq '7.msg';
  my $bytes = slurp("$dir/netmail/$name");
  if (length($bytes) <= 190 || substr($bytes, -1) ne "\0" || index($bytes, $tear) < 0) {
    push @faults, "partial message $name (" . length($bytes) . " bytes)";
  }
  push @messages, $bytes;
}
closedir($netmail);
opendir(my $config, "$dir/config") or die "no config directory in $dir";
for my $name (readdir($config)) {
  push @strays, "config/$name" if $name !~ /^(\.|\.\.|areas\.bbs|areas\.bak|fwdqueue\.txt)$/;
}
closedir($config);
push @strays, 'VANTRIM.$$$' if -e "$dir/VANTRIM.\$\$\$";

# The whole job: the new areas file, every dropped directory gone and every kept one whole,
# the report and one request per feeding node that names each of its areas once, nothing
# temporary left.
sub job_faults {
  my ($directories) = @_;
  my @found;
  push @found, 'areas file not new' if $areas ne $new_areas;
  for my $area ($directories ? @dropped : ()) {
    push @found, "echo/$area stays" if -e "$dir/echo/$area";
  }
  for my $area (@kept) {
    push @found, "echo/$area lost files" if !-e "$dir/echo/$area/1.pkt" || !-e "$dir/echo/$area/2.pkt";
  }
  my $reports = grep { index($_, 'Passthrough Deletions') >= 0 } @messages;
  push @found, "$reports reports" if $reports != 1;
  my $requests = grep { index($_, 'AreaFix') >= 0 } @messages;
  push @found, "$requests requests" if $requests != 2;
  for my $node (sort keys %dropped_tags) {
    for my $tag (@{ $dropped_tags{$node} }) {
      my $count = grep { index($_, " -$tag\r") >= 0 } @messages;
      push @found, "area $tag requested $count times" if $count != 1;
    }
  }
  push @found, "7.msg was changed" if slurp("$dir/netmail/7.msg") ne 'stored message';
  push @found, map { "left $_" } @strays;
  return @found;
}

if ($phase eq 'injected') {
  if ($status == 0) {
    push @faults, map { "status 0 but $_" } job_faults(1);
  } elsif ($status == 1) {
    # Something past the banner says what went wrong.
    my $out = slurp("$dir.out");
    $out =~ s/^Vantrim [^\n]*\n//;
    push @faults, 'status 1 without a word' if $out !~ /\S/;
  } elsif ($killed) {
    push @faults, 'killed by itself' if $action ne 'KILL';
  } else {
    push @faults, "status $status";
  }
  # A run that ended before its new areas file went in has touched no area directory.
  if ($status != 0 && $areas eq $old_areas) {
    for my $area (@dropped, @kept) {
      push @faults, "stopped before the rename, but echo/$area lost files"
        if !-e "$dir/echo/$area/1.pkt" || !-e "$dir/echo/$area/2.pkt";
    }
  }
} else {
  push @faults, "next run status $status" if $status != 0;
  push @faults, map { "next run: $_" } job_faults($cleaned);
}
print "$_\n" for @faults;
