<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AtomicFile</name>
    <message>
        <source>不是普通文件，也不是指向普通文件的链接</source>
        <translation>neither a regular file nor a link to one</translation>
    </message>
    <message>
        <source>没有文件名</source>
        <translation>no file name</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>%1不是普通文件，未读取</source>
        <translation>%1 is not a regular file; not read</translation>
    </message>
    <message>
        <source>%1过大（%2字节，此类文件至多%3字节），未读取</source>
        <translation>%1 is too large (%2 bytes; such a file holds at most %3); not read</translation>
    </message>
    <message>
        <source>%1无法读取：%2</source>
        <translation>%1 cannot be read: %2</translation>
    </message>
    <message>
        <source>%1不存在</source>
        <translation>%1 does not exist</translation>
    </message>
</context>
<context>
    <name>AccessCodec</name>
    <message>
        <source>请输入8位密码</source>
        <translation>8 letters/digits</translation>
    </message>
    <message>
        <source>获取密码不得少于8位</source>
        <translation>Obtain permission: 8 characters required</translation>
    </message>
    <message>
        <source>更改密码不得少于8位</source>
        <translation>Change password: 8 characters required</translation>
    </message>
    <message>
        <source>清除密码不得少于8位</source>
        <translation>Clear password: 8 characters required</translation>
    </message>
    <message>
        <source>初始化密码不得少于8位</source>
        <translation>Initial password: 8 characters required</translation>
    </message>
    <message>
        <source>新密码和确认密码不一致</source>
        <translation>New password and confirmation differ</translation>
    </message>
    <message>
        <source>密码只能由字母和数字组成</source>
        <translation>A password consists of letters and digits only</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>AlgSwitchPanel</name>
    <message>
        <source>请先连接助听器</source>
        <translation>Please connect the hearing aid first</translation>
    </message>
</context>
<context>
    <name>Audiogram</name>
    <message>
        <source>右耳</source>
        <translation>Right ear</translation>
    </message>
    <message>
        <source>左耳</source>
        <translation>Left ear</translation>
    </message>
    <message>
        <source>%1%2 Hz的不适阈</source>
        <translation>%1 UCL at %2 Hz</translation>
    </message>
    <message>
        <source>%1%2 Hz的阈值</source>
        <translation>%1 threshold at %2 Hz</translation>
    </message>
    <message>
        <source>缺少%1</source>
        <translation>%1 is missing</translation>
    </message>
    <message>
        <source>%1不是数字</source>
        <translation>%1 is not a number</translation>
    </message>
    <message>
        <source>%1 %2 dB HL超出范围（%3…%4）</source>
        <translation>%1: %2 dB HL is out of range (%3…%4)</translation>
    </message>
    <message>
        <source>%1 %2 dB HL不是%3 dB的整数倍</source>
        <translation>%1: %2 dB HL is not a multiple of %3 dB</translation>
    </message>
    <message>
        <source>听力图文件不是JSON（第%1字节：%2）</source>
        <translation>The audiogram file is not JSON (byte %1: %2)</translation>
    </message>
    <message>
        <source>听力图文件不是JSON对象</source>
        <translation>The audiogram file is not a JSON object</translation>
    </message>
    <message>
        <source>%1的阈值不是对象</source>
        <translation>%1 thresholds are not an object</translation>
    </message>
    <message>
        <source>听力图文件中没有任何一耳的阈值</source>
        <translation>The audiogram file has thresholds for neither ear</translation>
    </message>
    <message>
        <source>不适阈（ucl）不是对象</source>
        <translation>The UCL entry (ucl) is not an object</translation>
    </message>
    <message>
        <source>%1的不适阈不是对象</source>
        <translation>%1 UCLs are not an object</translation>
    </message>
    <message>
        <source>听力图文件不存在：%1</source>
        <translation>Audiogram file does not exist: %1</translation>
    </message>
    <message>
        <source>听力图文件无法打开：%1</source>
        <translation>Audiogram file cannot be opened: %1</translation>
    </message>
</context>
<context>
    <name>AudiogramChartView</name>
    <message>
        <source>频率 (Hz)</source>
        <translation>Frequency (Hz)</translation>
    </message>
    <message>
        <source>听力级 (dB HL)</source>
        <translation>Hearing level (dB HL)</translation>
    </message>
</context>
<context>
    <name>AudiogramPanel</name>
    <message>
        <source>客户</source>
        <translation>Client</translation>
    </message>
    <message>
        <source>打开…</source>
        <translation>Open…</translation>
    </message>
    <message>
        <source>保存…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>姓名/编号</source>
        <translation>Name/ID</translation>
    </message>
    <message>
        <source>测试日期</source>
        <translation>Test date</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>右耳阈值</source>
        <translation>Right threshold</translation>
    </message>
    <message>
        <source>左耳阈值</source>
        <translation>Left threshold</translation>
    </message>
    <message>
        <source>右耳不适阈</source>
        <translation>Right UCL</translation>
    </message>
    <message>
        <source>左耳不适阈</source>
        <translation>Left UCL</translation>
    </message>
    <message>
        <source>dB HL，5 dB一档（-10…120）；NR为无反应；空白为未测</source>
        <translation>dB HL in 5 dB steps (-10…120); NR for no response; empty when not tested</translation>
    </message>
    <message>
        <source>在图上点击或拖动输入：</source>
        <translation>Click or drag on the chart to enter:</translation>
    </message>
    <message>
        <source>首配</source>
        <translation>First fit</translation>
    </message>
    <message>
        <source>右耳</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>左耳</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>压缩从这一总声级的语音开始</source>
        <translation>Compression starts with speech at this overall level</translation>
    </message>
    <message>
        <source>生成首配</source>
        <translation>First fit</translation>
    </message>
    <message>
        <source>验配耳</source>
        <translation>Ear</translation>
    </message>
    <message>
        <source>处方</source>
        <translation>Rule</translation>
    </message>
    <message>
        <source>压缩起点</source>
        <translation>Knee</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>频段 (Hz)</source>
        <translation>Band (Hz)</translation>
    </message>
    <message>
        <source>目标 (dB)</source>
        <translation>Target (dB)</translation>
    </message>
    <message>
        <source>预测 (dB)</source>
        <translation>Predicted (dB)</translation>
    </message>
    <message>
        <source>差值 (dB)</source>
        <translation>Diff. (dB)</translation>
    </message>
    <message>
        <source>受限</source>
        <translation>Limited by</translation>
    </message>
    <message>
        <source>65 dB SPL语音的插入增益：处方目标、按当前WDRC和EQ值的预测及其差值</source>
        <translation>Insertion gain for 65 dB SPL speech: the rule&apos;s target, the prediction from the current WDRC and EQ values, and their difference</translation>
    </message>
    <message>
        <source>无反应</source>
        <translation>no response</translation>
    </message>
    <message>
        <source>不适阈不能是无反应，未测请留空</source>
        <translation>A UCL cannot be &quot;no response&quot;; leave it empty when not measured</translation>
    </message>
    <message>
        <source>请输入-10…120 dB HL之间5 dB一档的值，或NR（无反应）</source>
        <translation>Enter a level from -10 to 120 dB HL in 5 dB steps, or NR (no response)</translation>
    </message>
    <message>
        <source>右耳%1 Hz的阈值未填</source>
        <translation>Right ear threshold at %1 Hz is empty</translation>
    </message>
    <message>
        <source>左耳%1 Hz的阈值未填</source>
        <translation>Left ear threshold at %1 Hz is empty</translation>
    </message>
    <message>
        <source>WDRC参数无法读取</source>
        <translation>The WDRC values cannot be read</translation>
    </message>
    <message>
        <source>首配未能填入WDRC和EQ</source>
        <translation>The first fit could not be put into WDRC and EQ</translation>
    </message>
    <message>
        <source>已按%1为%2填入%3个通道的WDRC值，EQ已设为平坦；尚未写入设备，请在WDRC和EQ页按“试听”写入。</source>
        <translation>%1 first fit for the %2 ear in %3 WDRC channels, EQ set flat; not written to the device yet: use &quot;Try out&quot; on the WDRC and EQ pages.</translation>
    </message>
    <message>
        <source>%1个通道的目标受数值范围所限无法达到（见“受限”列）。</source>
        <translation>%1 channel(s) cannot reach the target within the value ranges (see &quot;Limited by&quot;).</translation>
    </message>
    <message>
        <source>保存客户文件</source>
        <translation>Save client file</translation>
    </message>
    <message>
        <source>客户文件 (*.json)</source>
        <translation>Client files (*.json)</translation>
    </message>
    <message>
        <source>客户文件未能写入，原有文件保持不变</source>
        <translation>The client file could not be written; the previous file is unchanged</translation>
    </message>
    <message>
        <source>打开客户文件</source>
        <translation>Open client file</translation>
    </message>
    <message>
        <source>客户文件无法打开</source>
        <translation>The client file cannot be opened</translation>
    </message>
</context>
<context>
    <name>CEQItemWidget</name>
    <message>
        <source>全
选</source>
        <translation>All</translation>
    </message>
    <message>
        <source>5000</source>
        <translation>5000</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>dB</translation>
    </message>
    <message>
        <source>取
消
全
选</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>CHearingAidvMainWindow</name>
    <message>
        <source>CHearingAidvMainWindow</source>
        <translation>CHearingAidvMainWindow</translation>
    </message>
    <message>
        <source>串口配置</source>
        <translation>Serial port</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>使用说明</source>
        <translation>User guide</translation>
    </message>
    <message>
        <source>可用串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>256000</source>
        <translation>256000</translation>
    </message>
    <message>
        <source>QLabel{background:#F7F7F7;padding-left:4px;}</source>
        <translation>QLabel{background:#F7F7F7;padding-left:4px;}</translation>
    </message>
    <message>
        <source>600</source>
        <translation>600</translation>
    </message>
    <message>
        <source>1200</source>
        <translation>1200</translation>
    </message>
    <message>
        <source>2400</source>
        <translation>2400</translation>
    </message>
    <message>
        <source>4800</source>
        <translation>4800</translation>
    </message>
    <message>
        <source>9600</source>
        <translation>9600</translation>
    </message>
    <message>
        <source>14400</source>
        <translation>14400</translation>
    </message>
    <message>
        <source>19200</source>
        <translation>19200</translation>
    </message>
    <message>
        <source>28800</source>
        <translation>28800</translation>
    </message>
    <message>
        <source>38400</source>
        <translation>38400</translation>
    </message>
    <message>
        <source>56000</source>
        <translation>56000</translation>
    </message>
    <message>
        <source>57600</source>
        <translation>57600</translation>
    </message>
    <message>
        <source>115200</source>
        <translation>115200</translation>
    </message>
    <message>
        <source>230400</source>
        <translation>230400</translation>
    </message>
    <message>
        <source>460800</source>
        <translation>460800</translation>
    </message>
    <message>
        <source>921600</source>
        <translation>921600</translation>
    </message>
    <message>
        <source>数据位</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>8</source>
        <translation>8</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>2</source>
        <translation>2</translation>
    </message>
    <message>
        <source>校验位</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>NONE</source>
        <translation>NONE</translation>
    </message>
    <message>
        <source>流控制</source>
        <translation>Flow control</translation>
    </message>
    <message>
        <source>刷新串口</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close port</translation>
    </message>
    <message>
        <source>音量控制</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>左通道</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右通道</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>当前音量</source>
        <translation>Current volume</translation>
    </message>
    <message>
        <source>-6 dB</source>
        <translation>-6 dB</translation>
    </message>
    <message>
        <source>静音控制</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>音量调节</source>
        <translation>Adjust volume</translation>
    </message>
    <message>
        <source>音量-</source>
        <translation>Volume -</translation>
    </message>
    <message>
        <source>音量+</source>
        <translation>Volume +</translation>
    </message>
    <message>
        <source>应用场景</source>
        <translation>Listening mode</translation>
    </message>
    <message>
        <source>助听</source>
        <translation>Hearing aid</translation>
    </message>
    <message>
        <source>通话</source>
        <translation>Call</translation>
    </message>
    <message>
        <source>音乐</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>音乐+助听</source>
        <translation>Music + hearing aid</translation>
    </message>
    <message>
        <source>算法开关</source>
        <translation>Algorithm switches</translation>
    </message>
    <message>
        <source>直通(Bypass)</source>
        <translation>Bypass</translation>
    </message>
    <message>
        <source>FFT</source>
        <translation>FFT</translation>
    </message>
    <message>
        <source>啸叫(HS)</source>
        <translation>Howling suppression (HS)</translation>
    </message>
    <message>
        <source>降噪(NR)</source>
        <translation>Noise reduction (NR)</translation>
    </message>
    <message>
        <source>宽动态范围压缩(WDRC)</source>
        <translation>Wide dynamic range compression (WDRC)</translation>
    </message>
    <message>
        <source>均衡器(EQ)</source>
        <translation>Equaliser (EQ)</translation>
    </message>
    <message>
        <source>噪声等级识别(NLI)</source>
        <translation>Noise level identification (NLI)</translation>
    </message>
    <message>
        <source>模式</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>4</source>
        <translation>4</translation>
    </message>
    <message>
        <source>WDRC</source>
        <translation>WDRC</translation>
    </message>
    <message>
        <source>显示通道</source>
        <translation>Show channels</translation>
    </message>
    <message>
        <source>通道数量</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>12</source>
        <translation>12</translation>
    </message>
    <message>
        <source>16</source>
        <translation>16</translation>
    </message>
    <message>
        <source>24</source>
        <translation>24</translation>
    </message>
    <message>
        <source>32</source>
        <translation>32</translation>
    </message>
    <message>
        <source>生成模式文件</source>
        <translation>Save mode file</translation>
    </message>
    <message>
        <source>预览模式文件</source>
        <translation>View mode file</translation>
    </message>
    <message>
        <source>攻击时间</source>
        <translation>Attack time</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>释放时间</source>
        <translation>Release time</translation>
    </message>
    <message>
        <source>color:red;</source>
        <translation>color:red;</translation>
    </message>
    <message>
        <source>WDRC 分开读取</source>
        <translation>WDRC read separately</translation>
    </message>
    <message>
        <source>WDRC分开命令烧写</source>
        <translation>WDRC write separately</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>试听</source>
        <translation>Try out</translation>
    </message>
    <message>
        <source>EQ</source>
        <translation>EQ</translation>
    </message>
    <message>
        <source>NR</source>
        <translation>NR</translation>
    </message>
    <message>
        <source>降噪</source>
        <translation>Noise reduction</translation>
    </message>
    <message>
        <source>降噪幅度：</source>
        <translation>Reduction:</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>dB</translation>
    </message>
    <message>
        <source>NLI</source>
        <translation>NLI</translation>
    </message>
    <message>
        <source>噪声等级识别</source>
        <translation>Noise level identification</translation>
    </message>
    <message>
        <source>左校准值：</source>
        <translation>Left calibration:</translation>
    </message>
    <message>
        <source>dB spl</source>
        <translation>dB spl</translation>
    </message>
    <message>
        <source>右校准值：</source>
        <translation>Right calibration:</translation>
    </message>
    <message>
        <source>噪声等级：</source>
        <translation>Noise level:</translation>
    </message>
    <message>
        <source>试用</source>
        <translation>Try out</translation>
    </message>
    <message>
        <source>权限控制</source>
        <translation>Access</translation>
    </message>
    <message>
        <source>初始密码</source>
        <translation>Initial password</translation>
    </message>
    <message>
        <source>权限等级：</source>
        <translation>Permission level:</translation>
    </message>
    <message>
        <source>输入密码：</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>执行</source>
        <translation>Execute</translation>
    </message>
    <message>
        <source>获取权限</source>
        <translation>Obtain permission</translation>
    </message>
    <message>
        <source>更改密码</source>
        <translation>Change password</translation>
    </message>
    <message>
        <source>旧密码：</source>
        <translation>Old password:</translation>
    </message>
    <message>
        <source>新密码：</source>
        <translation>New password:</translation>
    </message>
    <message>
        <source>确认密码：</source>
        <translation>Confirm password:</translation>
    </message>
    <message>
        <source>清空密码</source>
        <translation>Clear password</translation>
    </message>
    <message>
        <source>Flash操作</source>
        <translation>Flash</translation>
    </message>
    <message>
        <source>地址：</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>00 00 00 00</source>
        <translation>00 00 00 00</translation>
    </message>
    <message>
        <source>长度：</source>
        <translation>Length:</translation>
    </message>
    <message>
        <source>512</source>
        <translation>512</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>读取到界面</source>
        <translation>Read to view</translation>
    </message>
    <message>
        <source>读取到文件</source>
        <translation>Read to file</translation>
    </message>
    <message>
        <source>烧写</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>从界面烧写</source>
        <translation>Write data</translation>
    </message>
    <message>
        <source>按文件长度烧写</source>
        <translation>Use file length</translation>
    </message>
    <message>
        <source>请选择一个文件</source>
        <translation>Choose a file</translation>
    </message>
    <message>
        <source>浏览</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>从文件烧写</source>
        <translation>Write from file</translation>
    </message>
    <message>
        <source>擦除</source>
        <translation>Erase</translation>
    </message>
    <message>
        <source>方式：</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>片</source>
        <translation>Chip</translation>
    </message>
    <message>
        <source>块</source>
        <translation>Block</translation>
    </message>
    <message>
        <source>扇区</source>
        <translation>Sector</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Verify</translation>
    </message>
    <message>
        <source>结果： </source>
        <translation>Result: </translation>
    </message>
    <message>
        <source>备份</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>源地址：</source>
        <translation>Source address:</translation>
    </message>
    <message>
        <source>目的地址：</source>
        <translation>Target address:</translation>
    </message>
    <message>
        <source>00 00 00 01</source>
        <translation>00 00 00 01</translation>
    </message>
    <message>
        <source>写保护</source>
        <translation>Write protection</translation>
    </message>
    <message>
        <source>写保护开关：</source>
        <translation>Write protection:</translation>
    </message>
    <message>
        <source>纯音控制</source>
        <translation>Pure tone</translation>
    </message>
    <message>
        <source>声压级</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Hz</source>
        <translation>Hz</translation>
    </message>
    <message>
        <source>周期</source>
        <translation>Cycle</translation>
    </message>
    <message>
        <source>响声</source>
        <translation>Beep</translation>
    </message>
    <message>
        <source>次数</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>OTA</source>
        <translation>OTA</translation>
    </message>
    <message>
        <source>固件</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>路径</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Config</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>模式数量</source>
        <translation>Mode count</translation>
    </message>
    <message>
        <source>模式1</source>
        <translation>Mode 1</translation>
    </message>
    <message>
        <source>模式2</source>
        <translation>Mode 2</translation>
    </message>
    <message>
        <source>模式3</source>
        <translation>Mode 3</translation>
    </message>
    <message>
        <source>模式4</source>
        <translation>Mode 4</translation>
    </message>
    <message>
        <source>全局操作</source>
        <translation>Global operations</translation>
    </message>
    <message>
        <source>预览镜像文件</source>
        <translation>View image</translation>
    </message>
    <message>
        <source>生成镜像文件</source>
        <translation>Build image</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>按键</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>档数</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>6</source>
        <translation>6</translation>
    </message>
    <message>
        <source>7</source>
        <translation>7</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>11</source>
        <translation>11</translation>
    </message>
    <message>
        <source>13</source>
        <translation>13</translation>
    </message>
    <message>
        <source>14</source>
        <translation>14</translation>
    </message>
    <message>
        <source>15</source>
        <translation>15</translation>
    </message>
    <message>
        <source>17</source>
        <translation>17</translation>
    </message>
    <message>
        <source>18</source>
        <translation>18</translation>
    </message>
    <message>
        <source>19</source>
        <translation>19</translation>
    </message>
    <message>
        <source>20</source>
        <translation>20</translation>
    </message>
    <message>
        <source>21</source>
        <translation>21</translation>
    </message>
    <message>
        <source>22</source>
        <translation>22</translation>
    </message>
    <message>
        <source>23</source>
        <translation>23</translation>
    </message>
    <message>
        <source>25</source>
        <translation>25</translation>
    </message>
    <message>
        <source>26</source>
        <translation>26</translation>
    </message>
    <message>
        <source>27</source>
        <translation>27</translation>
    </message>
    <message>
        <source>28</source>
        <translation>28</translation>
    </message>
    <message>
        <source>29</source>
        <translation>29</translation>
    </message>
    <message>
        <source>30</source>
        <translation>30</translation>
    </message>
    <message>
        <source>31</source>
        <translation>31</translation>
    </message>
    <message>
        <source>步进</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>循环</source>
        <translation>Wrap</translation>
    </message>
    <message>
        <source>不使能循环</source>
        <translation>No wrap</translation>
    </message>
    <message>
        <source>使能循环</source>
        <translation>Wrap around</translation>
    </message>
    <message>
        <source>范围</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>[0,0]</source>
        <translation>[0,0]</translation>
    </message>
    <message>
        <source>旋钮</source>
        <translation>Knob</translation>
    </message>
    <message>
        <source>33</source>
        <translation>33</translation>
    </message>
    <message>
        <source>34</source>
        <translation>34</translation>
    </message>
    <message>
        <source>35</source>
        <translation>35</translation>
    </message>
    <message>
        <source>36</source>
        <translation>36</translation>
    </message>
    <message>
        <source>37</source>
        <translation>37</translation>
    </message>
    <message>
        <source>38</source>
        <translation>38</translation>
    </message>
    <message>
        <source>39</source>
        <translation>39</translation>
    </message>
    <message>
        <source>40</source>
        <translation>40</translation>
    </message>
    <message>
        <source>41</source>
        <translation>41</translation>
    </message>
    <message>
        <source>42</source>
        <translation>42</translation>
    </message>
    <message>
        <source>43</source>
        <translation>43</translation>
    </message>
    <message>
        <source>44</source>
        <translation>44</translation>
    </message>
    <message>
        <source>45</source>
        <translation>45</translation>
    </message>
    <message>
        <source>46</source>
        <translation>46</translation>
    </message>
    <message>
        <source>47</source>
        <translation>47</translation>
    </message>
    <message>
        <source>48</source>
        <translation>48</translation>
    </message>
    <message>
        <source>49</source>
        <translation>49</translation>
    </message>
    <message>
        <source>50</source>
        <translation>50</translation>
    </message>
    <message>
        <source>51</source>
        <translation>51</translation>
    </message>
    <message>
        <source>52</source>
        <translation>52</translation>
    </message>
    <message>
        <source>53</source>
        <translation>53</translation>
    </message>
    <message>
        <source>54</source>
        <translation>54</translation>
    </message>
    <message>
        <source>55</source>
        <translation>55</translation>
    </message>
    <message>
        <source>56</source>
        <translation>56</translation>
    </message>
    <message>
        <source>57</source>
        <translation>57</translation>
    </message>
    <message>
        <source>58</source>
        <translation>58</translation>
    </message>
    <message>
        <source>59</source>
        <translation>59</translation>
    </message>
    <message>
        <source>60</source>
        <translation>60</translation>
    </message>
    <message>
        <source>61</source>
        <translation>61</translation>
    </message>
    <message>
        <source>62</source>
        <translation>62</translation>
    </message>
    <message>
        <source>63</source>
        <translation>63</translation>
    </message>
    <message>
        <source>64</source>
        <translation>64</translation>
    </message>
    <message>
        <source>65</source>
        <translation>65</translation>
    </message>
    <message>
        <source>66</source>
        <translation>66</translation>
    </message>
    <message>
        <source>67</source>
        <translation>67</translation>
    </message>
    <message>
        <source>68</source>
        <translation>68</translation>
    </message>
    <message>
        <source>69</source>
        <translation>69</translation>
    </message>
    <message>
        <source>70</source>
        <translation>70</translation>
    </message>
    <message>
        <source>71</source>
        <translation>71</translation>
    </message>
    <message>
        <source>72</source>
        <translation>72</translation>
    </message>
    <message>
        <source>73</source>
        <translation>73</translation>
    </message>
    <message>
        <source>74</source>
        <translation>74</translation>
    </message>
    <message>
        <source>75</source>
        <translation>75</translation>
    </message>
    <message>
        <source>76</source>
        <translation>76</translation>
    </message>
    <message>
        <source>77</source>
        <translation>77</translation>
    </message>
    <message>
        <source>78</source>
        <translation>78</translation>
    </message>
    <message>
        <source>79</source>
        <translation>79</translation>
    </message>
    <message>
        <source>80</source>
        <translation>80</translation>
    </message>
    <message>
        <source>81</source>
        <translation>81</translation>
    </message>
    <message>
        <source>82</source>
        <translation>82</translation>
    </message>
    <message>
        <source>83</source>
        <translation>83</translation>
    </message>
    <message>
        <source>84</source>
        <translation>84</translation>
    </message>
    <message>
        <source>85</source>
        <translation>85</translation>
    </message>
    <message>
        <source>86</source>
        <translation>86</translation>
    </message>
    <message>
        <source>87</source>
        <translation>87</translation>
    </message>
    <message>
        <source>88</source>
        <translation>88</translation>
    </message>
    <message>
        <source>89</source>
        <translation>89</translation>
    </message>
    <message>
        <source>90</source>
        <translation>90</translation>
    </message>
    <message>
        <source>91</source>
        <translation>91</translation>
    </message>
    <message>
        <source>92</source>
        <translation>92</translation>
    </message>
    <message>
        <source>93</source>
        <translation>93</translation>
    </message>
    <message>
        <source>94</source>
        <translation>94</translation>
    </message>
    <message>
        <source>95</source>
        <translation>95</translation>
    </message>
    <message>
        <source>96</source>
        <translation>96</translation>
    </message>
    <message>
        <source>97</source>
        <translation>97</translation>
    </message>
    <message>
        <source>98</source>
        <translation>98</translation>
    </message>
    <message>
        <source>99</source>
        <translation>99</translation>
    </message>
    <message>
        <source>100</source>
        <translation>100</translation>
    </message>
    <message>
        <source>101</source>
        <translation>101</translation>
    </message>
    <message>
        <source>102</source>
        <translation>102</translation>
    </message>
    <message>
        <source>103</source>
        <translation>103</translation>
    </message>
    <message>
        <source>104</source>
        <translation>104</translation>
    </message>
    <message>
        <source>105</source>
        <translation>105</translation>
    </message>
    <message>
        <source>106</source>
        <translation>106</translation>
    </message>
    <message>
        <source>107</source>
        <translation>107</translation>
    </message>
    <message>
        <source>108</source>
        <translation>108</translation>
    </message>
    <message>
        <source>109</source>
        <translation>109</translation>
    </message>
    <message>
        <source>110</source>
        <translation>110</translation>
    </message>
    <message>
        <source>111</source>
        <translation>111</translation>
    </message>
    <message>
        <source>112</source>
        <translation>112</translation>
    </message>
    <message>
        <source>113</source>
        <translation>113</translation>
    </message>
    <message>
        <source>114</source>
        <translation>114</translation>
    </message>
    <message>
        <source>115</source>
        <translation>115</translation>
    </message>
    <message>
        <source>116</source>
        <translation>116</translation>
    </message>
    <message>
        <source>117</source>
        <translation>117</translation>
    </message>
    <message>
        <source>118</source>
        <translation>118</translation>
    </message>
    <message>
        <source>119</source>
        <translation>119</translation>
    </message>
    <message>
        <source>120</source>
        <translation>120</translation>
    </message>
    <message>
        <source>121</source>
        <translation>121</translation>
    </message>
    <message>
        <source>122</source>
        <translation>122</translation>
    </message>
    <message>
        <source>123</source>
        <translation>123</translation>
    </message>
    <message>
        <source>124</source>
        <translation>124</translation>
    </message>
    <message>
        <source>125</source>
        <translation>125</translation>
    </message>
    <message>
        <source>126</source>
        <translation>126</translation>
    </message>
    <message>
        <source>127</source>
        <translation>127</translation>
    </message>
    <message>
        <source>128</source>
        <translation>128</translation>
    </message>
    <message>
        <source>129</source>
        <translation>129</translation>
    </message>
    <message>
        <source>130</source>
        <translation>130</translation>
    </message>
    <message>
        <source>131</source>
        <translation>131</translation>
    </message>
    <message>
        <source>132</source>
        <translation>132</translation>
    </message>
    <message>
        <source>133</source>
        <translation>133</translation>
    </message>
    <message>
        <source>134</source>
        <translation>134</translation>
    </message>
    <message>
        <source>135</source>
        <translation>135</translation>
    </message>
    <message>
        <source>136</source>
        <translation>136</translation>
    </message>
    <message>
        <source>137</source>
        <translation>137</translation>
    </message>
    <message>
        <source>138</source>
        <translation>138</translation>
    </message>
    <message>
        <source>139</source>
        <translation>139</translation>
    </message>
    <message>
        <source>140</source>
        <translation>140</translation>
    </message>
    <message>
        <source>141</source>
        <translation>141</translation>
    </message>
    <message>
        <source>142</source>
        <translation>142</translation>
    </message>
    <message>
        <source>143</source>
        <translation>143</translation>
    </message>
    <message>
        <source>144</source>
        <translation>144</translation>
    </message>
    <message>
        <source>145</source>
        <translation>145</translation>
    </message>
    <message>
        <source>146</source>
        <translation>146</translation>
    </message>
    <message>
        <source>147</source>
        <translation>147</translation>
    </message>
    <message>
        <source>148</source>
        <translation>148</translation>
    </message>
    <message>
        <source>149</source>
        <translation>149</translation>
    </message>
    <message>
        <source>150</source>
        <translation>150</translation>
    </message>
    <message>
        <source>151</source>
        <translation>151</translation>
    </message>
    <message>
        <source>152</source>
        <translation>152</translation>
    </message>
    <message>
        <source>153</source>
        <translation>153</translation>
    </message>
    <message>
        <source>154</source>
        <translation>154</translation>
    </message>
    <message>
        <source>155</source>
        <translation>155</translation>
    </message>
    <message>
        <source>156</source>
        <translation>156</translation>
    </message>
    <message>
        <source>157</source>
        <translation>157</translation>
    </message>
    <message>
        <source>158</source>
        <translation>158</translation>
    </message>
    <message>
        <source>159</source>
        <translation>159</translation>
    </message>
    <message>
        <source>160</source>
        <translation>160</translation>
    </message>
    <message>
        <source>161</source>
        <translation>161</translation>
    </message>
    <message>
        <source>162</source>
        <translation>162</translation>
    </message>
    <message>
        <source>163</source>
        <translation>163</translation>
    </message>
    <message>
        <source>164</source>
        <translation>164</translation>
    </message>
    <message>
        <source>165</source>
        <translation>165</translation>
    </message>
    <message>
        <source>166</source>
        <translation>166</translation>
    </message>
    <message>
        <source>167</source>
        <translation>167</translation>
    </message>
    <message>
        <source>168</source>
        <translation>168</translation>
    </message>
    <message>
        <source>169</source>
        <translation>169</translation>
    </message>
    <message>
        <source>170</source>
        <translation>170</translation>
    </message>
    <message>
        <source>171</source>
        <translation>171</translation>
    </message>
    <message>
        <source>172</source>
        <translation>172</translation>
    </message>
    <message>
        <source>173</source>
        <translation>173</translation>
    </message>
    <message>
        <source>174</source>
        <translation>174</translation>
    </message>
    <message>
        <source>175</source>
        <translation>175</translation>
    </message>
    <message>
        <source>176</source>
        <translation>176</translation>
    </message>
    <message>
        <source>177</source>
        <translation>177</translation>
    </message>
    <message>
        <source>178</source>
        <translation>178</translation>
    </message>
    <message>
        <source>179</source>
        <translation>179</translation>
    </message>
    <message>
        <source>180</source>
        <translation>180</translation>
    </message>
    <message>
        <source>181</source>
        <translation>181</translation>
    </message>
    <message>
        <source>182</source>
        <translation>182</translation>
    </message>
    <message>
        <source>183</source>
        <translation>183</translation>
    </message>
    <message>
        <source>184</source>
        <translation>184</translation>
    </message>
    <message>
        <source>185</source>
        <translation>185</translation>
    </message>
    <message>
        <source>186</source>
        <translation>186</translation>
    </message>
    <message>
        <source>187</source>
        <translation>187</translation>
    </message>
    <message>
        <source>188</source>
        <translation>188</translation>
    </message>
    <message>
        <source>189</source>
        <translation>189</translation>
    </message>
    <message>
        <source>190</source>
        <translation>190</translation>
    </message>
    <message>
        <source>191</source>
        <translation>191</translation>
    </message>
    <message>
        <source>192</source>
        <translation>192</translation>
    </message>
    <message>
        <source>193</source>
        <translation>193</translation>
    </message>
    <message>
        <source>194</source>
        <translation>194</translation>
    </message>
    <message>
        <source>195</source>
        <translation>195</translation>
    </message>
    <message>
        <source>196</source>
        <translation>196</translation>
    </message>
    <message>
        <source>197</source>
        <translation>197</translation>
    </message>
    <message>
        <source>198</source>
        <translation>198</translation>
    </message>
    <message>
        <source>199</source>
        <translation>199</translation>
    </message>
    <message>
        <source>200</source>
        <translation>200</translation>
    </message>
    <message>
        <source>201</source>
        <translation>201</translation>
    </message>
    <message>
        <source>202</source>
        <translation>202</translation>
    </message>
    <message>
        <source>203</source>
        <translation>203</translation>
    </message>
    <message>
        <source>204</source>
        <translation>204</translation>
    </message>
    <message>
        <source>205</source>
        <translation>205</translation>
    </message>
    <message>
        <source>206</source>
        <translation>206</translation>
    </message>
    <message>
        <source>207</source>
        <translation>207</translation>
    </message>
    <message>
        <source>208</source>
        <translation>208</translation>
    </message>
    <message>
        <source>209</source>
        <translation>209</translation>
    </message>
    <message>
        <source>210</source>
        <translation>210</translation>
    </message>
    <message>
        <source>211</source>
        <translation>211</translation>
    </message>
    <message>
        <source>212</source>
        <translation>212</translation>
    </message>
    <message>
        <source>213</source>
        <translation>213</translation>
    </message>
    <message>
        <source>214</source>
        <translation>214</translation>
    </message>
    <message>
        <source>215</source>
        <translation>215</translation>
    </message>
    <message>
        <source>216</source>
        <translation>216</translation>
    </message>
    <message>
        <source>217</source>
        <translation>217</translation>
    </message>
    <message>
        <source>218</source>
        <translation>218</translation>
    </message>
    <message>
        <source>219</source>
        <translation>219</translation>
    </message>
    <message>
        <source>220</source>
        <translation>220</translation>
    </message>
    <message>
        <source>221</source>
        <translation>221</translation>
    </message>
    <message>
        <source>222</source>
        <translation>222</translation>
    </message>
    <message>
        <source>223</source>
        <translation>223</translation>
    </message>
    <message>
        <source>224</source>
        <translation>224</translation>
    </message>
    <message>
        <source>225</source>
        <translation>225</translation>
    </message>
    <message>
        <source>226</source>
        <translation>226</translation>
    </message>
    <message>
        <source>227</source>
        <translation>227</translation>
    </message>
    <message>
        <source>228</source>
        <translation>228</translation>
    </message>
    <message>
        <source>229</source>
        <translation>229</translation>
    </message>
    <message>
        <source>230</source>
        <translation>230</translation>
    </message>
    <message>
        <source>231</source>
        <translation>231</translation>
    </message>
    <message>
        <source>232</source>
        <translation>232</translation>
    </message>
    <message>
        <source>233</source>
        <translation>233</translation>
    </message>
    <message>
        <source>234</source>
        <translation>234</translation>
    </message>
    <message>
        <source>235</source>
        <translation>235</translation>
    </message>
    <message>
        <source>236</source>
        <translation>236</translation>
    </message>
    <message>
        <source>237</source>
        <translation>237</translation>
    </message>
    <message>
        <source>238</source>
        <translation>238</translation>
    </message>
    <message>
        <source>239</source>
        <translation>239</translation>
    </message>
    <message>
        <source>240</source>
        <translation>240</translation>
    </message>
    <message>
        <source>241</source>
        <translation>241</translation>
    </message>
    <message>
        <source>242</source>
        <translation>242</translation>
    </message>
    <message>
        <source>243</source>
        <translation>243</translation>
    </message>
    <message>
        <source>244</source>
        <translation>244</translation>
    </message>
    <message>
        <source>245</source>
        <translation>245</translation>
    </message>
    <message>
        <source>246</source>
        <translation>246</translation>
    </message>
    <message>
        <source>247</source>
        <translation>247</translation>
    </message>
    <message>
        <source>248</source>
        <translation>248</translation>
    </message>
    <message>
        <source>249</source>
        <translation>249</translation>
    </message>
    <message>
        <source>250</source>
        <translation>250</translation>
    </message>
    <message>
        <source>251</source>
        <translation>251</translation>
    </message>
    <message>
        <source>252</source>
        <translation>252</translation>
    </message>
    <message>
        <source>253</source>
        <translation>253</translation>
    </message>
    <message>
        <source>254</source>
        <translation>254</translation>
    </message>
    <message>
        <source>255</source>
        <translation>255</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>顺时针</source>
        <translation>Clockwise</translation>
    </message>
    <message>
        <source>逆时针</source>
        <translation>Anticlockwise</translation>
    </message>
    <message>
        <source>拾音参数</source>
        <translation>Pickup</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>模拟增益</source>
        <translation>Analogue gain</translation>
    </message>
    <message>
        <source>数字增益</source>
        <translation>Digital gain</translation>
    </message>
    <message>
        <source>放音参数</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>音频补偿</source>
        <translation>Audio compensation</translation>
    </message>
    <message>
        <source>预增益</source>
        <translation>Pre-gain</translation>
    </message>
    <message>
        <source>低频切除</source>
        <translation>Low cut</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>开</source>
        <translation>On</translation>
    </message>
    <message>
        <source>数量</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>器件型号</source>
        <translation>Component models</translation>
    </message>
    <message>
        <source>麦克风L</source>
        <translation>Microphone L</translation>
    </message>
    <message>
        <source>麦克风R</source>
        <translation>Microphone R</translation>
    </message>
    <message>
        <source>受话器L</source>
        <translation>Receiver L</translation>
    </message>
    <message>
        <source>受话器R</source>
        <translation>Receiver R</translation>
    </message>
    <message>
        <source>生成配置文件</source>
        <translation>Save config file</translation>
    </message>
    <message>
        <source>预览配置文件</source>
        <translation>View config file</translation>
    </message>
    <message>
        <source>设备状态：</source>
        <translation>Device status:</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>权限：</source>
        <translation>Permission:</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>无操作</source>
        <translation>Idle</translation>
    </message>
    <message>
        <source>读/写进度为: 0.00%</source>
        <translation>Read/write progress: 0.00%</translation>
    </message>
    <message>
        <source>串口配置</source>
        <comment>tab</comment>
        <translation>Port</translation>
    </message>
    <message>
        <source>纯音控制</source>
        <comment>tab</comment>
        <translation>Tone</translation>
    </message>
    <message>
        <source>通信记录</source>
        <translation>Link trace</translation>
    </message>
    <message>
        <source>每一帧的发送与应答、超时和校验错误（Ctrl+L）</source>
        <translation>Every frame sent and answered, time-outs and checksum errors (Ctrl+L)</translation>
    </message>
    <message>
        <source>下载后回读校验</source>
        <translation>Verify after download</translation>
    </message>
    <message>
        <source>配置文件或模式文件下载完成后回读，与下载的文件逐字节比较</source>
        <translation>After a configuration or mode file download, read it back and compare it byte for byte</translation>
    </message>
    <message>
        <source>听力图</source>
        <translation>Audiogram</translation>
    </message>
    <message>
        <source>正在打开使用说明：%1</source>
        <translation>Opening the user guide: %1</translation>
    </message>
    <message>
        <source>未能打开使用说明，请用PDF阅读器打开：%1</source>
        <translation>Could not open the user guide; open it with a PDF viewer: %1</translation>
    </message>
</context>
<context>
    <name>CWDRCItemWidget</name>
    <message>
        <source>全选</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>CH(Hz)</source>
        <translation>CH(Hz)</translation>
    </message>
    <message>
        <source>GAIN(dB)</source>
        <translation>GAIN(dB)</translation>
    </message>
    <message>
        <source>CT(dB)</source>
        <translation>CT(dB)</translation>
    </message>
    <message>
        <source>CR(Ratio)</source>
        <translation>CR(Ratio)</translation>
    </message>
    <message>
        <source>MPO(dB)</source>
        <translation>MPO(dB)</translation>
    </message>
    <message>
        <source>0-160</source>
        <translation>0-160</translation>
    </message>
    <message>
        <source>取消全选</source>
        <translation>Deselect all</translation>
    </message>
</context>
<context>
    <name>Calibration</name>
    <message>
        <source>校准文件%1第%2行：“%3”不是整数</source>
        <translation>Calibration file %1, line %2: &quot;%3&quot; is not a whole number</translation>
    </message>
    <message>
        <source>校准文件%1第%2行：%3超出%4～%5</source>
        <translation>Calibration file %1, line %2: %3 is outside %4 to %5</translation>
    </message>
    <message>
        <source>校准文件%1第%2行：校准值多于%3个</source>
        <translation>Calibration file %1, line %2: more than %3 calibration values</translation>
    </message>
    <message>
        <source>校准文件%1没有校准值，应为%2个</source>
        <translation>Calibration file %1 has no calibration values; %2 are needed</translation>
    </message>
    <message>
        <source>校准文件%1到第%2行只有%3个校准值，应为%4个</source>
        <translation>Calibration file %1 has only %3 calibration values up to line %2; %4 are needed</translation>
    </message>
    <message>
        <source>校准文件%1不存在</source>
        <translation>Calibration file %1 does not exist</translation>
    </message>
    <message>
        <source>校准文件%1无法打开</source>
        <translation>Calibration file %1 cannot be opened</translation>
    </message>
    <message>
        <source>器件型号%1没有校准文件</source>
        <translation>Component model %1 has no calibration file</translation>
    </message>
    <message>
        <source>校准文件%1：型号名超过%2字节</source>
        <translation>Calibration file %1: the model name is longer than %2 bytes</translation>
    </message>
    <message>
        <source>器件型号不得为空</source>
        <translation>Component models must not be empty</translation>
    </message>
    <message>
        <source>器件型号%1超过%2字节</source>
        <translation>Component model %1 is longer than %2 bytes</translation>
    </message>
    <message>
        <source>器件型号%1的校准值有%2个，应为%3个</source>
        <translation>Component model %1 has %2 calibration values; %3 are needed</translation>
    </message>
    <message>
        <source>左麦克风校验值有误!</source>
        <translation>Left microphone check value is wrong!</translation>
    </message>
    <message>
        <source>右麦克风校验值有误!</source>
        <translation>Right microphone check value is wrong!</translation>
    </message>
    <message>
        <source>左受话器校验值有误!</source>
        <translation>Left receiver check value is wrong!</translation>
    </message>
    <message>
        <source>右受话器校验值有误!</source>
        <translation>Right receiver check value is wrong!</translation>
    </message>
</context>
<context>
    <name>ChannelRange</name>
    <message>
        <source>WDRC频段数据文件不存在</source>
        <translation>WDRC band data file does not exist</translation>
    </message>
    <message>
        <source>WDRC频段数据文件为空</source>
        <translation>WDRC band data file is empty</translation>
    </message>
    <message>
        <source>WDRC频段数据文件无法打开</source>
        <translation>WDRC band data file cannot be opened</translation>
    </message>
    <message>
        <source>WDRC频段配置文件错误！</source>
        <translation>WDRC band configuration file is wrong!</translation>
    </message>
    <message>
        <source>WDRC频段文件不存在</source>
        <translation>WDRC band file does not exist</translation>
    </message>
    <message>
        <source>WDRC频段文件为空</source>
        <translation>WDRC band file is empty</translation>
    </message>
    <message>
        <source>文件无法打开</source>
        <translation>The file cannot be opened</translation>
    </message>
    <message>
        <source>EQ频点数据文件不存在</source>
        <translation>EQ band data file does not exist</translation>
    </message>
    <message>
        <source>EQ频点数据文件为空</source>
        <translation>EQ band data file is empty</translation>
    </message>
    <message>
        <source>EQ频点数据文件无法打开</source>
        <translation>EQ band data file cannot be opened</translation>
    </message>
    <message>
        <source>EQ频点数据文件错误</source>
        <translation>EQ band data file is wrong</translation>
    </message>
</context>
<context>
    <name>ConfigFilePanel</name>
    <message>
        <source>器件型号数据长度有误，未生成文件</source>
        <translation>Component model data has a wrong length; no file created</translation>
    </message>
    <message>
        <source>生成配置文件</source>
        <translation>Save configuration file</translation>
    </message>
    <message>
        <source>预览配置参数</source>
        <translation>View configuration file</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>继续预览</source>
        <translation>View anyway</translation>
    </message>
    <message>
        <source>选择烧录的文件</source>
        <translation>Choose the file to write</translation>
    </message>
    <message>
        <source>请选择一个配置文件</source>
        <translation>Please choose a configuration file</translation>
    </message>
    <message>
        <source>读取到文件</source>
        <translation>Read to file</translation>
    </message>
</context>
<context>
    <name>ConfigPanel</name>
    <message>
        <source>请先连接助听器</source>
        <translation>Please connect the hearing aid first</translation>
    </message>
    <message>
        <source>请输入正确的拾音参数</source>
        <translation>Please enter valid pickup parameters</translation>
    </message>
    <message>
        <source>请输入正确的放音参数</source>
        <translation>Please enter valid playback parameters</translation>
    </message>
</context>
<context>
    <name>Console</name>
    <message>
        <source>Korvex助听器控制台_v%1</source>
        <translation>Korvex Hearing Aid Console v%1</translation>
    </message>
</context>
<context>
    <name>ControlCodec</name>
    <message>
        <source>请使FFT 、WDRC、EQ、NR开关
处于打开状态</source>
        <translation>Please switch on FFT, WDRC, EQ and NR</translation>
    </message>
</context>
<context>
    <name>DeviceSession</name>
    <message>
        <source>应答长度不足：%1 需要 %2 字节，收到 %3 字节</source>
        <translation>Answer too short: %1 needs %2 bytes, got %3</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>EqPanel</name>
    <message>
        <source>请使FFT及EQ开关处于打开状态</source>
        <translation>Please switch on FFT and EQ</translation>
    </message>
</context>
<context>
    <name>FileHeadBuilder</name>
    <message>
        <source>%1文件不存在</source>
        <translation>%1 file does not exist</translation>
    </message>
    <message>
        <source>%1文件为空</source>
        <translation>%1 file is empty</translation>
    </message>
    <message>
        <source>文件无法打开</source>
        <translation>The file cannot be opened</translation>
    </message>
    <message>
        <source>%1文件不含文件头，请重新选择</source>
        <translation>%1 file has no file header; please choose another</translation>
    </message>
    <message>
        <source>%1文件不合法，请重新选择</source>
        <translation>%1 file is not valid; please choose another</translation>
    </message>
    <message>
        <source>%1文件已篡改，请重新选择</source>
        <translation>%1 file has been tampered with; please choose another</translation>
    </message>
</context>
<context>
    <name>FileHeadInfoDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>识别码</source>
        <translation>Identification code</translation>
    </message>
    <message>
        <source>文件版本</source>
        <translation>File version</translation>
    </message>
    <message>
        <source>0.00.00</source>
        <translation>0.00.00</translation>
    </message>
    <message>
        <source>格式：0.00.00</source>
        <translation>0.00.00</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>设置生产封包参数</source>
        <translation>File header</translation>
    </message>
    <message>
        <source>参数不得为空</source>
        <translation>Fill in both</translation>
    </message>
    <message>
        <source>数据长度不可小于7</source>
        <translation>7 chars needed</translation>
    </message>
    <message>
        <source>识别码只能使用ASCII字符</source>
        <translation>ASCII only</translation>
    </message>
</context>
<context>
    <name>FileKinds</name>
    <message>
        <source>固件</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>模式</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>记忆</source>
        <translation>Memory</translation>
    </message>
    <message>
        <source>模式1</source>
        <translation>Mode 1</translation>
    </message>
    <message>
        <source>模式2</source>
        <translation>Mode 2</translation>
    </message>
    <message>
        <source>模式3</source>
        <translation>Mode 3</translation>
    </message>
    <message>
        <source>模式4</source>
        <translation>Mode 4</translation>
    </message>
</context>
<context>
    <name>FileTransfer</name>
    <message>
        <source>%1文件头所写长度（%2字节）与文件内容（%3字节）不符，请重新选择</source>
        <translation>The %1 file header announces %2 bytes but the file holds %3; please choose another</translation>
    </message>
    <message>
        <source>%1文件不存在</source>
        <translation>%1 file does not exist</translation>
    </message>
    <message>
        <source>文件无法打开</source>
        <translation>The file cannot be opened</translation>
    </message>
    <message>
        <source>%1文件为空</source>
        <translation>%1 file is empty</translation>
    </message>
    <message>
        <source>%1文件不含文件头，请重新生成</source>
        <translation>%1 file has no file header; please create it again</translation>
    </message>
    <message>
        <source>%1文件不合法，请重新选择</source>
        <translation>%1 file is not valid; please choose another</translation>
    </message>
    <message>
        <source>%1文件已篡改，请重新选择</source>
        <translation>%1 file has been tampered with; please choose another</translation>
    </message>
    <message>
        <source>%1；%2</source>
        <translation>%1; %2</translation>
    </message>
</context>
<context>
    <name>FirmwarePanel</name>
    <message>
        <source>选择镜像文件</source>
        <translation>Choose image file</translation>
    </message>
    <message>
        <source>请选择一个固件文件</source>
        <translation>Please choose a firmware file</translation>
    </message>
    <message>
        <source>%1文件不存在</source>
        <translation>%1 file does not exist</translation>
    </message>
    <message>
        <source>文件无法打开</source>
        <translation>The file cannot be opened</translation>
    </message>
    <message>
        <source>%1文件为空</source>
        <translation>%1 file is empty</translation>
    </message>
    <message>
        <source>保存生产封包文件</source>
        <translation>Save production package</translation>
    </message>
</context>
<context>
    <name>FitModeFile</name>
    <message>
        <source>模板模式文件已篡改（文件体与CRC不符）</source>
        <translation>The template mode file has been tampered with (body does not match its CRC)</translation>
    </message>
    <message>
        <source>模式参数超出文件容量，未生成文件</source>
        <translation>Mode parameters exceed the file capacity; no file created</translation>
    </message>
</context>
<context>
    <name>Fitting</name>
    <message>
        <source>WDRC频段文件没有%1个通道的频段</source>
        <translation>The WDRC band file has no bands for %1 channels</translation>
    </message>
    <message>
        <source>WDRC频段文件的频率&quot;%1&quot;无效</source>
        <translation>The WDRC band file has an invalid frequency &quot;%1&quot;</translation>
    </message>
    <message>
        <source>听力图中没有右耳的阈值</source>
        <translation>The audiogram has no right ear thresholds</translation>
    </message>
    <message>
        <source>听力图中没有左耳的阈值</source>
        <translation>The audiogram has no left ear thresholds</translation>
    </message>
    <message>
        <source>没有WDRC通道</source>
        <translation>No WDRC channels</translation>
    </message>
</context>
<context>
    <name>HexView</name>
    <message>
        <source>复制全部</source>
        <translation>Copy all</translation>
    </message>
</context>
<context>
    <name>FlashCodec</name>
    <message>
        <source>结果： 0x</source>
        <translation>Result: 0x</translation>
    </message>
    <message>
        <source>Flash文件第%1行的数据不是两位十六进制数：%2</source>
        <translation>Flash file line %1: data is not a two-digit hex number: %2</translation>
    </message>
    <message>
        <source>请先输入Flash读取的长度</source>
        <translation>Please enter the length to read first</translation>
    </message>
    <message>
        <source>Flash读取范围%1 – %2（%3字节）超出设备的Flash，Flash只到%4</source>
        <translation>Flash read range %1 – %2 (%3 bytes) runs past the device&apos;s flash, which ends at %4</translation>
    </message>
    <message>
        <source>请输入正确的地址参数</source>
        <translation>Please enter a valid address</translation>
    </message>
    <message>
        <source>请输入正确的flash校验的地址参数</source>
        <translation>Please enter a valid verify address</translation>
    </message>
    <message>
        <source>请输入正确的flash校验的长度参数</source>
        <translation>Please enter a valid verify length</translation>
    </message>
    <message>
        <source>请输入正确的Flash备份的地址参数</source>
        <translation>Please enter valid copy addresses</translation>
    </message>
    <message>
        <source>请输入正确的Flash备份的长度参数</source>
        <translation>Please enter a valid copy length</translation>
    </message>
    <message>
        <source>请先输入长度</source>
        <translation>Please enter the length first</translation>
    </message>
    <message>
        <source>请先输入烧写的数据</source>
        <translation>Please enter the data to write first</translation>
    </message>
    <message>
        <source>数据长度不等于2！错误数据为:%1</source>
        <translation>Data is not 2 characters long! Wrong data: %1</translation>
    </message>
    <message>
        <source>请先选择待烧写的文件</source>
        <translation>Please choose the file to write first</translation>
    </message>
    <message>
        <source>%1文件不存在</source>
        <translation>%1 file does not exist</translation>
    </message>
    <message>
        <source>%1文件为空</source>
        <translation>%1 file is empty</translation>
    </message>
    <message>
        <source>Flash文件只能是.bin或.txt文件</source>
        <translation>A flash file must be a .bin or .txt file</translation>
    </message>
    <message>
        <source>Flash文件%1无法读取：%2</source>
        <translation>Flash file %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>文件%1无法写入：%2</source>
        <translation>File %1 cannot be written: %2</translation>
    </message>
    <message>
        <source>Flash读取中断%1：已读%2/%3字节，文件%4未保存</source>
        <translation>Flash read interrupted %1: %2/%3 bytes read, file %4 not saved</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>Flash读取范围超出FFFFFFFF</source>
        <translation>Flash read range runs past FFFFFFFF</translation>
    </message>
    <message>
        <source>Flash校验范围超出FFFFFFFF</source>
        <translation>Flash verify range runs past FFFFFFFF</translation>
    </message>
    <message>
        <source>Flash备份范围超出FFFFFFFF</source>
        <translation>Flash copy range runs past FFFFFFFF</translation>
    </message>
    <message>
        <source>Flash烧写范围超出FFFFFFFF</source>
        <translation>Flash write range runs past FFFFFFFF</translation>
    </message>
</context>
<context>
    <name>FlashPanel</name>
    <message>
        <source>请先连接助听器</source>
        <translation>Please connect the hearing aid first</translation>
    </message>
    <message>
        <source>结果： </source>
        <translation>Result: </translation>
    </message>
    <message>
        <source>串口已关闭</source>
        <translation>port closed</translation>
    </message>
    <message>
        <source>读取到文件</source>
        <translation>Read to file</translation>
    </message>
    <message>
        <source>数据长度不符</source>
        <translation>data length does not match</translation>
    </message>
    <message>
        <source>选择烧录的文件</source>
        <translation>Choose the file to write</translation>
    </message>
    <message>
        <source>文件过大</source>
        <translation>file too large</translation>
    </message>
</context>
<context>
    <name>LinkTraceModel</name>
    <message>
        <source>[%1字节，不显示]</source>
        <translation>[%1 bytes, not shown]</translation>
    </message>
    <message>
        <source> …（共%1字节）</source>
        <translation> … (%1 bytes in all)</translation>
    </message>
    <message>
        <source>设备无响应</source>
        <translation>Device not responding</translation>
    </message>
    <message>
        <source>校验错误，已丢弃</source>
        <translation>Checksum error, dropped</translation>
    </message>
    <message>
        <source>id不符（应为序号%1）</source>
        <translation>Wrong id (expected sequence %1)</translation>
    </message>
    <message>
        <source>超时后到达，已忽略</source>
        <translation>Arrived after the time-out, ignored</translation>
    </message>
    <message>
        <source>无返回码</source>
        <translation>No result code</translation>
    </message>
    <message>
        <source> 成功</source>
        <translation> success</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>Received</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>命令</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>序号</source>
        <translation>Seq</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
</context>
<context>
    <name>LinkTracePanel</name>
    <message>
        <source>通信记录</source>
        <translation>Link trace</translation>
    </message>
    <message>
        <source>全部命令</source>
        <translation>All commands</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>导出当前显示的行（按命令筛选后）</source>
        <translation>Export the rows shown (after the command filter)</translation>
    </message>
    <message>
        <source>命令：</source>
        <translation>Command:</translation>
    </message>
    <message>
        <source>超时：%1&#x3000;校验错误：%2&#x3000;序号错误：%3&#x3000;共%4帧（保留最近%5条）</source>
        <translation>Time-outs: %1  Checksum errors: %2  Wrong sequence: %3  %4 frames (newest %5 kept)</translation>
    </message>
    <message>
        <source>&#x3000;未及记录：%1</source>
        <translation>  Not recorded: %1</translation>
    </message>
    <message>
        <source>导出通信记录</source>
        <translation>Export link trace</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>已导出%1行：%2</source>
        <translation>Exported %1 rows: %2</translation>
    </message>
</context>
<context>
    <name>ModeFilesPanel</name>
    <message>
        <source>预览模式</source>
        <translation>Viewed mode</translation>
    </message>
    <message>
        <source>请输入正确WDRC的时间参数</source>
        <translation>Please enter valid WDRC times</translation>
    </message>
    <message>
        <source>请输入正确的噪声等级识别的校准值参数</source>
        <translation>Please enter valid noise level identification calibration values</translation>
    </message>
    <message>
        <source>模式参数超出文件容量，未生成文件</source>
        <translation>Mode parameters exceed the file capacity; no file created</translation>
    </message>
    <message>
        <source>生成模式文件</source>
        <translation>Save mode file</translation>
    </message>
    <message>
        <source>预览模式文件</source>
        <translation>View mode file</translation>
    </message>
    <message>
        <source>%1文件不存在</source>
        <translation>%1 file does not exist</translation>
    </message>
    <message>
        <source>文件打开失败</source>
        <translation>The file could not be opened</translation>
    </message>
    <message>
        <source>模式文件通道数量%1不受支持</source>
        <translation>Mode file channel count %1 is not supported</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>继续预览</source>
        <translation>View anyway</translation>
    </message>
    <message>
        <source>选择模式%1文件</source>
        <translation>Choose mode %1 file</translation>
    </message>
    <message>
        <source>请选择模式%1的文件</source>
        <translation>Please choose the file of mode %1</translation>
    </message>
    <message>
        <source>回读模式%1文件</source>
        <translation>Read back mode %1 file</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>更新模式文件</source>
        <translation>Update mode file</translation>
    </message>
</context>
<context>
    <name>ModelPanel</name>
    <message>
        <source>器件型号不得为空</source>
        <translation>Component models must not be empty</translation>
    </message>
</context>
<context>
    <name>NrNliPanel</name>
    <message>
        <source>请使FFT及NR开关处于打开状态</source>
        <translation>Please switch on FFT and NR</translation>
    </message>
    <message>
        <source>请输入正确的噪声等级识别的校准值参数</source>
        <translation>Please enter valid noise level identification calibration values</translation>
    </message>
    <message>
        <source>请使FFT及NLI开关处于打开状态</source>
        <translation>Please switch on FFT and NLI</translation>
    </message>
</context>
<context>
    <name>OtaImage</name>
    <message>
        <source>%1超出其位置：%2字节，最多%3字节</source>
        <translation>%1: %2 bytes, more than the %3 bytes it may take</translation>
    </message>
    <message>
        <source>%1的文件头有%2字节，应为64字节</source>
        <translation>%1: the file header has %2 bytes instead of 64</translation>
    </message>
    <message>
        <source>固件</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>模式文件有%1个，最多%2个</source>
        <translation>%1 mode files; at most %2 fit</translation>
    </message>
    <message>
        <source>模式%1</source>
        <translation>Mode %1</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>请选择一个正确的镜像文件</source>
        <translation>Please choose a valid image file</translation>
    </message>
</context>
<context>
    <name>OtaImagePanel</name>
    <message>
        <source>请选择一个固件文件</source>
        <translation>Please choose a firmware file</translation>
    </message>
    <message>
        <source>请选择一个配置文件</source>
        <translation>Please choose a configuration file</translation>
    </message>
    <message>
        <source>请选择模式%1文件</source>
        <translation>Please choose a mode %1 file</translation>
    </message>
    <message>
        <source>OTA封包文件</source>
        <translation>OTA package file</translation>
    </message>
    <message>
        <source>选择镜像文件</source>
        <translation>Choose image file</translation>
    </message>
</context>
<context>
    <name>ParamFiles</name>
    <message>
        <source>文件写入失败，未保存：%1（%2）</source>
        <translation>Writing the file failed, not saved: %1 (%2)</translation>
    </message>
    <message>
        <source>配置文件不含文件头，请重新选择</source>
        <translation>Configuration file has no file header; please choose another</translation>
    </message>
    <message>
        <source>配置文件不合法，请重新选择</source>
        <translation>Configuration file is not valid; please choose another</translation>
    </message>
    <message>
        <source>配置文件不完整，请重新选择</source>
        <translation>Configuration file is incomplete; please choose another</translation>
    </message>
    <message>
        <source>%1文件为空</source>
        <translation>%1 file is empty</translation>
    </message>
    <message>
        <source>预览模式</source>
        <translation>Viewed mode</translation>
    </message>
    <message>
        <source>模式文件不含文件头，请重新选择</source>
        <translation>Mode file has no file header; please choose another</translation>
    </message>
    <message>
        <source>模式文件不合法，请重新选择</source>
        <translation>Mode file is not valid; please choose another</translation>
    </message>
    <message>
        <source>模式文件不完整，请重新选择</source>
        <translation>Mode file is incomplete; please choose another</translation>
    </message>
    <message>
        <source>配置文件已篡改,是否继续预览?</source>
        <translation>The configuration file has been tampered with. View it anyway?</translation>
    </message>
    <message>
        <source>配置文件已篡改，已停止预览</source>
        <translation>The configuration file has been tampered with; not shown</translation>
    </message>
    <message>
        <source>模式文件已篡改,是否继续预览?</source>
        <translation>The mode file has been tampered with. View it anyway?</translation>
    </message>
    <message>
        <source>模式文件已篡改，已停止预览</source>
        <translation>The mode file has been tampered with; not shown</translation>
    </message>
    <message>
        <source>文件写入失败，未保存：%1</source>
        <translation>Writing the file failed, not saved: %1</translation>
    </message>
</context>
<context>
    <name>PortList</name>
    <message>
        <source>虚拟助听器(%1)</source>
        <translation>Virtual hearing aid(%1)</translation>
    </message>
</context>
<context>
    <name>Prescription</name>
    <message>
        <source>半增益</source>
        <translation>Half-gain</translation>
    </message>
</context>
<context>
    <name>PureToneCodec</name>
    <message>
        <source>请输入[0,140]之间的数</source>
        <translation>0 to 140</translation>
    </message>
    <message>
        <source>请输入[20,20000]之间的数</source>
        <translation>20 to 20000</translation>
    </message>
    <message>
        <source>请输入[0,65535]之间的数</source>
        <translation>0 to 65535</translation>
    </message>
    <message>
        <source>请输入[0,255]之间的数</source>
        <translation>0 to 255</translation>
    </message>
    <message>
        <source>请输入正确的纯音参数</source>
        <translation>Please enter valid pure-tone parameters</translation>
    </message>
    <message>
        <source>纯音频率值范围是[20-20000]</source>
        <translation>The pure-tone frequency range is [20-20000]</translation>
    </message>
    <message>
        <source>纯音周期时长需大于等于嘀声时长</source>
        <translation>The pure-tone cycle must be at least as long as the beep</translation>
    </message>
</context>
<context>
    <name>ResponseChartView</name>
    <message>
        <source>目标</source>
        <translation>Target</translation>
    </message>
    <message>
        <source>90 dB纯音输出</source>
        <translation>90 dB tone output</translation>
    </message>
    <message>
        <source>频率 (Hz)</source>
        <translation>Frequency (Hz)</translation>
    </message>
    <message>
        <source>插入增益 (dB)</source>
        <translation>Insertion gain (dB)</translation>
    </message>
    <message>
        <source>输出 (dB SPL)</source>
        <translation>Output (dB SPL)</translation>
    </message>
    <message>
        <source>插入增益：50、65、80 dB SPL语音（实线）与处方目标（虚线）；输出：90 dB SPL纯音（右轴）</source>
        <translation>Insertion gain: 50, 65 and 80 dB SPL speech (solid) and the rule&apos;s target (dashed); output: 90 dB SPL tone (right axis)</translation>
    </message>
</context>
<context>
    <name>RecordsWindow</name>
    <message>
        <source>产品序列号</source>
        <translation>Unit serial</translation>
    </message>
    <message>
        <source>扫码或输入后回车</source>
        <translation>Scan or type, then Enter</translation>
    </message>
    <message>
        <source>写入生产记录的产品序列号；为空时记录注明未给出序列号</source>
        <translation>The unit's serial for the production records; left empty, the records say that no serial was given</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>设备拒绝</source>
        <translation>Device refused</translation>
    </message>
    <message>
        <source>设备无响应</source>
        <translation>No answer</translation>
    </message>
    <message>
        <source>应答错序</source>
        <translation>Out of turn</translation>
    </message>
    <message>
        <source>串口断开</source>
        <translation>Port lost</translation>
    </message>
    <message>
        <source>文件被拒绝</source>
        <translation>File refused</translation>
    </message>
    <message>
        <source>校验不符</source>
        <translation>Verify mismatch</translation>
    </message>
    <message>
        <source>生产记录</source>
        <translation>Production records</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Dates</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>导出CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>导出当前显示的记录</source>
        <translation>Export the records shown</translation>
    </message>
    <message>
        <source>序列号：</source>
        <translation>Serial:</translation>
    </message>
    <message>
        <source>工位：</source>
        <translation>Station:</translation>
    </message>
    <message>
        <source>操作：</source>
        <translation>Operation:</translation>
    </message>
    <message>
        <source>结果：</source>
        <translation>Outcome:</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>工位</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>序列号</source>
        <translation>Serial</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Operation</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>耗时(ms)</source>
        <translation>Duration (ms)</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>双击一行：只看该产品的全部记录</source>
        <translation>Double-click a row: that unit's whole history</translation>
    </message>
    <message>
        <source>生产记录已关闭（HAC_RECORDS=off）</source>
        <translation>Production records are off (HAC_RECORDS=off)</translation>
    </message>
    <message>
        <source>生产记录未启用：%1</source>
        <translation>Production records are not in use: %1</translation>
    </message>
    <message>
        <source>查询中…</source>
        <translation>Querying…</translation>
    </message>
    <message>
        <source>查询失败：%1</source>
        <translation>Query failed: %1</translation>
    </message>
    <message>
        <source>偏移%1处不同</source>
        <translation>Differs at offset %1</translation>
    </message>
    <message>
        <source>（未给出序列号）</source>
        <translation>(no serial given)</translation>
    </message>
    <message>
        <source>共%1条</source>
        <translation>%1 records</translation>
    </message>
    <message>
        <source>显示最新的%1条</source>
        <translation>Showing the newest %1</translation>
    </message>
    <message>
        <source>导出生产记录</source>
        <translation>Export production records</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>已导出%1条：%2</source>
        <translation>Exported %1 records: %2</translation>
    </message>
</context>
<context>
    <name>ResultTexts</name>
    <message>
        <source>暂未定义</source>
        <translation>Not defined yet</translation>
    </message>
    <message>
        <source>校验错误</source>
        <translation>Checksum error</translation>
    </message>
    <message>
        <source>超时错误</source>
        <translation>Timeout error</translation>
    </message>
    <message>
        <source>不支持此命令</source>
        <translation>Command not supported</translation>
    </message>
    <message>
        <source>参数超出范围</source>
        <translation>Parameter out of range</translation>
    </message>
    <message>
        <source>无相应权限</source>
        <translation>No permission for this</translation>
    </message>
    <message>
        <source>命令帧数据载荷长度异常</source>
        <translation>Wrong payload length in the command frame</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>目标权限未设置密码</source>
        <translation>No password set for this permission level</translation>
    </message>
    <message>
        <source>未解除写保护</source>
        <translation>Write protection is on</translation>
    </message>
    <message>
        <source>旧密码错误</source>
        <translation>Wrong old password</translation>
    </message>
    <message>
        <source>目标权限已设置初始密码</source>
        <translation>This permission level already has an initial password</translation>
    </message>
    <message>
        <source>在本次调节之前已经达到最大值</source>
        <translation>Already at the maximum before this step</translation>
    </message>
    <message>
        <source>在本次调节之前已经达到最小值</source>
        <translation>Already at the minimum before this step</translation>
    </message>
    <message>
        <source>指定的音量值超出配置范围</source>
        <translation>The volume is outside the configured range</translation>
    </message>
    <message>
        <source>返回码：%1 </source>
        <translation>Return code: %1 </translation>
    </message>
</context>
<context>
    <name>SerialWork</name>
    <message>
        <source>请先连接助听器</source>
        <translation>Please connect the hearing aid first</translation>
    </message>
    <message>
        <source>串口打开失败</source>
        <translation>The serial port could not be opened</translation>
    </message>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>已掉线</source>
        <translation>Lost</translation>
    </message>
    <message>
        <source>数据为空</source>
        <translation>No data</translation>
    </message>
    <message>
        <source>设备无响应</source>
        <translation>Device not responding</translation>
    </message>
    <message>
        <source>串口被拔出</source>
        <translation>The serial port was unplugged</translation>
    </message>
    <message>
        <source>id不符</source>
        <translation>Sequence number does not match</translation>
    </message>
    <message>
        <source>结果： 0x</source>
        <translation>Result: 0x</translation>
    </message>
</context>
<context>
    <name>ShowFileHeadInfoDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>固件</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>识别码：</source>
        <translation>Code:</translation>
    </message>
    <message>
        <source>版  本：</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>时  间：</source>
        <translation>Time:</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>模式1</source>
        <translation>Mode 1</translation>
    </message>
    <message>
        <source>模式2</source>
        <translation>Mode 2</translation>
    </message>
    <message>
        <source>模式3</source>
        <translation>Mode 3</translation>
    </message>
    <message>
        <source>模式4</source>
        <translation>Mode 4</translation>
    </message>
    <message>
        <source>版本信息</source>
        <translation>Versions</translation>
    </message>
</context>
<context>
    <name>StatusStripPanel</name>
    <message>
        <source>读/写进度为: %1%</source>
        <translation>Read/write progress: %1%</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>等待结果</source>
        <translation>Waiting for result</translation>
    </message>
    <message>
        <source>操作成功</source>
        <translation>Operation succeeded</translation>
    </message>
    <message>
        <source>无操作</source>
        <translation>Idle</translation>
    </message>
</context>
<context>
    <name>SwitchButton</name>
    <message>
        <source>开</source>
        <translation>On</translation>
    </message>
    <message>
        <source>关</source>
        <translation>Off</translation>
    </message>
</context>
<context>
    <name>Transfer</name>
    <message>
        <source>未找到文件头标识</source>
        <translation>No file header marker found</translation>
    </message>
    <message>
        <source>%1文件回读不完整，未写入文件</source>
        <translation>%1 file read-back incomplete; no file written</translation>
    </message>
    <message>
        <source>%1文件回读数据与文件头校验不符，未写入文件</source>
        <translation>%1 file read-back does not match its header checksum; no file written</translation>
    </message>
    <message>
        <source>文件传输尚未完成，请稍后再试</source>
        <translation>A file transfer is still running; please try again later</translation>
    </message>
    <message>
        <source>%1文件通道数量不匹配，请重新选择</source>
        <translation>%1 file: channel count does not match; please choose another</translation>
    </message>
    <message>
        <source>%1文件通道数量不匹配，是否更新文件</source>
        <translation>%1 file: channel count does not match. Update the file?</translation>
    </message>
    <message>
        <source>%1文件通道数量不匹配，已停止导入</source>
        <translation>%1 file: channel count does not match; import stopped</translation>
    </message>
    <message>
        <source>%1文件回读校验不符：</source>
        <translation>%1 file read-back check failed: </translation>
    </message>
    <message>
        <source>数据长度不同（下载%1字节，回读%2字节）</source>
        <translation>data lengths differ (downloaded %1 bytes, read back %2 bytes)</translation>
    </message>
    <message>
        <source>%1偏移%2处不同（下载0x%3，回读0x%4）</source>
        <translation>%1 differs at offset %2 (downloaded 0x%3, read back 0x%4)</translation>
    </message>
    <message>
        <source>文件头</source>
        <translation>header</translation>
    </message>
    <message>
        <source>数据</source>
        <translation>data</translation>
    </message>
    <message>
        <source>%1文件回读校验一致</source>
        <translation>%1 file read back and matches</translation>
    </message>
</context>
<context>
    <name>VolumePanel</name>
    <message>
        <source>请先连接助听器</source>
        <translation>Please connect the hearing aid first</translation>
    </message>
</context>
<context>
    <name>WdrcPanel</name>
    <message>
        <source>设备返回的%1数据不完整，未更新显示</source>
        <translation>The device returned incomplete %1 data; display not updated</translation>
    </message>
    <message>
        <source>请输入正确WDRC的时间参数</source>
        <translation>Please enter valid WDRC times</translation>
    </message>
    <message>
        <source>通道数量不匹配，已重新获取当前运行参数</source>
        <translation>Channel count does not match; current parameters read again</translation>
    </message>
    <message>
        <source>请使FFT及WDRC开关处于打开状态</source>
        <translation>Please switch on FFT and WDRC</translation>
    </message>
    <message>
        <source>请输入正确的时间参数</source>
        <translation>Please enter valid times</translation>
    </message>
    <message>
        <source>设备报告的通道数量%1不受支持</source>
        <translation>The device reports %1 channels, which is not supported</translation>
    </message>
    <message>
        <source>WDRC时间</source>
        <translation>WDRC time</translation>
    </message>
</context>
</TS>
