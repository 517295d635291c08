#!/usr/bin/perl
# Lists identifiers in C++ sources that still carry a form designer's name (numbered controls
# such as SpeedButton115 or Edit2_, the form classes such as TForm1, menu handlers such as
# Openvideo1Click) instead of a name that says what the thing does. Strings and comments are
# skipped: object names and texts keep the designer's names on purpose.
# Usage: check-design-names.pl FILE... ; exits 1 when it finds one.
use strict;
use warnings;

my $controls = join '|', qw(
  SpeedButton ComboBox TrackBar DSTrackBar Edit Label Timer CheckBox RadioButton Button Panel
  GroupBox UpDown ListBox PageControl TabSheet SpinEdit RadioGroup Gauge ProgressBar PaintBox
  Image ImageEn ImageEnView ImageEnMView ImageEnVideoView ImageEnMIO LED JvXPButton
  FilenameEdit FilterComboBox FileListBox DirectoryEdit MainMenu ColorDialog Form Unit
  OpenDialog SaveDialog PopupMenu);
my $pattern = qr/\b(?:
    (?:$controls)\d+\w*            # numbered controls and their handlers
  | TForm\d+\w* | T[A-Z]\w*(?:Form|Dialog)\b | Tform_\w+ | TwmvForm\b | TSAVEparam\b  # form classes
  | frm[A-Z]\w* | VideoFrm\b
  | [A-Za-z]+1Click\b | RecentVideos1\w*  # menu items
  | IEn_?\b                        # the shared work picture
)/x;

my $found = 0;
for my $file (@ARGV) {
    open my $in, '<', $file or die "$file: $!";
    local $/;
    my $text = <$in>;
    close $in;
    # Blank out comments and string/char literals, keeping the line breaks.
    $text =~ s{
        (//[^\n]*) | (/\*.*?\*/) | (R"(\w*)\(.*?\)\4") | ("(?:[^"\\\n]|\\.)*") | ('(?:[^'\\\n]|\\.)*')
    }{ my $m = $&; $m =~ s/[^\n]/ /g; $m }gsex;
    my $line = 1;
    for my $row (split /\n/, $text, -1) {
        while ($row =~ /$pattern/g) {
            print "$file:$line: $&\n";
            $found = 1;
        }
        $line++;
    }
}
exit $found;
