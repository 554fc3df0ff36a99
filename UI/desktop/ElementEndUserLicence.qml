import QtQuick 2.0
import QtQuick.Layouts 1.1

Text {
    Layout.fillWidth: true
    textFormat: Text.StyledText
    wrapMode: Text.WordWrap
    font.pixelSize: 14
    text: "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">
<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" /></head>
<body>
<p><b>RAVEL END-USER LICENCE AGREEMENT</b></p>
<ol>
<li><b>About this agreement</b>
<ol>
<li>This agreement is between Merovant Ltd (&quot;we&quot;, &quot;us&quot;) and the business that uses Ravel (&quot;you&quot;). By logging in to Ravel you accept it on behalf of that business.</li>
<li>Ravel means the Ravel desktop program, its updates, the Ravel server service and the documentation we supply with them.</li>
</ol></li>
<li><b>Your licence</b>
<ol>
<li>We grant you a non-exclusive, non-transferable licence to install and use Ravel on the devices registered to your account, for the internal stock management of your stores, for as long as your subscription lasts.</li>
<li>You may not copy, modify, rent, sub-license or reverse-engineer Ravel, except as far as the law allows you to despite this agreement.</li>
</ol></li>
<li><b>Your data</b>
<ol>
<li>The product, stock, location and sales data that you enter remain yours. We process them only to provide the service, as set out in our data processing terms.</li>
<li>You are responsible for the accuracy of the data you enter and for keeping the log-in details of your users secret. Ravel keeps passwords in the operating system's secure store and never in plain text.</li>
</ol></li>
<li><b>Readers, labels &amp; equipment</b>
<ol>
<li>RFID readers, label printers and tags are supplied under their makers' own terms. Read ranges and read rates depend on the equipment, the tags and the surroundings; <i>we do not guarantee that every tag will be read.</i></li>
</ol></li>
<li><b>Updates &amp; support</b>
<ol>
<li>We may release updates that fix faults or add features. Ravel checks for updates when it starts and installs one only when you choose to.</li>
<li>Support is provided during our normal business hours through the channels listed on our website.</li>
</ol></li>
<li><b>Liability</b>
<ol>
<li>Ravel is provided with reasonable skill and care. Except for liability that cannot be limited by law, our total liability under this agreement in any year is limited to the fees you paid for that year, and we are not liable for loss of profit, revenue or data.</li>
</ol></li>
<li><b>Ending this agreement</b>
<ol>
<li>Either of us may end this agreement as set out in your subscription. When it ends you must stop using Ravel; you may export your data during the thirty days that follow.<br />This agreement is governed by the laws of England and Wales.</li>
</ol></li>
</ol>
</body></html>"
}
